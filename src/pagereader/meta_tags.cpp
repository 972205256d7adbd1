/*
 * Turns the meta and title elements of a parsed page into plain strings and a lookup map. The tree
 * is walked in document order with template contents left out. meta_elements copies the raw key
 * and content pairs, meta_map folds them into lists by key, and first_meta then searches that map
 * in the caller's order of preference. The copies are what let the results outlive the parse tree.
 */
#include "pagereader/meta_tags.h"

#include <optional>

#include "pagereader/document_order.h"
#include "pagereader/unicode_text.h"

namespace sorvane::pagereader {
namespace {

// The view points into the parse tree and is good only while the page lives. An attribute that is
// present but empty gives an empty view, not nullopt.
std::optional<std::string_view> attribute(const GumboElement& element, const char* name) {
  const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
  if (found == nullptr) return std::nullopt;
  return std::string_view(found->value);
}

// Concatenated descendant text, as a DOM's textContent gives it.
std::string text_content(const GumboNode* element) {
  std::string text;
  // A stack of its own rather than recursion, so a deep title costs heap memory and not call
  // stack.
  std::vector<const GumboNode*> pending{element};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
      text += node->v.text.text;
    } else if (node->type == GUMBO_NODE_ELEMENT) {
      const GumboVector& children = node->v.element.children;
      // Pushed last to first, so that children A, B are popped as A, B and the text keeps document
      // order.
      for (unsigned i = children.length; i > 0; --i) pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
  }
  return text;
}

}  // namespace

std::vector<MetaElement> meta_elements(const HtmlDocument& page) {
  std::vector<MetaElement> elements;
  for_each_element(page.document(), TemplateContents::skip, [&](const GumboNode* node) {
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_META) return;
    // An empty name attribute still counts: property is only the fallback for a missing name.
    std::optional<std::string_view> key = attribute(element, "name");
    if (!key) key = attribute(element, "property");
    std::optional<std::string_view> content = attribute(element, "content");
    if (key && content) elements.push_back({std::string(*key), std::string(*content)});
  });
  return elements;
}

MetaMap meta_map(const std::vector<MetaElement>& elements) {
  MetaMap meta;
  for (const MetaElement& element : elements) {
    std::string_view value = trim_white_space(element.content);
    // Keys that differ only in case share one list, to which later values are appended.
    if (!value.empty()) meta[lower_case(element.key)].emplace_back(value);
  }
  return meta;
}

MetaMap collect_meta_tags(const HtmlDocument& page) { return meta_map(meta_elements(page)); }

// The keys must be given in lower case, since that is how meta_map stores them.
std::string first_meta(const MetaMap& meta, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    auto it = meta.find(key);
    if (it != meta.end() && !it->second.empty()) return it->second.front();
  }
  return {};
}

std::string title_element_text(const HtmlDocument& page) {
  std::optional<std::string> title;
  for_each_element(page.document(), TemplateContents::skip, [&](const GumboNode* node) {
    // The walk runs on after a match, so the test on title keeps the first one, even when its text
    // is empty.
    if (!title && node->v.element.tag == GUMBO_TAG_TITLE) title = text_content(node);
  });
  return title.value_or(std::string());
}

std::string title_text(const HtmlDocument& page) { return std::string(trim_white_space(title_element_text(page))); }

}  // namespace sorvane::pagereader
