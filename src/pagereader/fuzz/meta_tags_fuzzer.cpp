#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pagereader/document_order.h"
#include "pagereader/markup_bounds.h"
#include "pagereader/meta_tags.h"
#include "pagereader/page_meta.h"

namespace {

using namespace sorvane::pagereader;

// With the scripting flag set, a noscript element built from a start tag holds only text.
void check_noscript_holds_no_elements(const HtmlDocument& page) {
  for_each_element(page.document(), TemplateContents::visit, [](const GumboNode* node) {
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_NOSCRIPT || element.tag_namespace != GUMBO_NAMESPACE_HTML) return;
    if (element.original_tag.length == 0) return;
    for (unsigned i = 0; i < element.children.length; ++i) {
      auto type = static_cast<const GumboNode*>(element.children.data[i])->type;
      if (type == GUMBO_NODE_ELEMENT || type == GUMBO_NODE_TEMPLATE) __builtin_trap();
    }
  });
}

}  // namespace

// Arbitrary text through the markup scan, the HTML parse (with the noscript handling), the meta
// collection and the record built from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)markup_beyond_limits(text, {.max_depth = 64, .max_elements = 1000});
  HtmlDocument page(text);
  if (page.exact()) check_noscript_holds_no_elements(page);
  MetaMap meta = collect_meta_tags(page);
  for (const auto& [key, values] : meta) {
    if (values.empty() || values.front().empty()) __builtin_trap();
  }
  PageMeta record = page_meta_from(meta, title_text(page), "http://x/", "books.x");
  (void)record.to_json();
  return 0;
}
