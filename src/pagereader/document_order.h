#pragma once

#include <gumbo.h>

#include <vector>

namespace sorvane::pagereader {

enum class TemplateContents { skip, visit };

// Visits every element below `root` in document order, without recursion (pages may nest deeply).
// Template contents are not part of the document tree that selectors see, so they are skipped
// unless asked for.
template <typename Visitor>
void for_each_element(const GumboNode* root, TemplateContents templates, Visitor&& visit) {
  std::vector<const GumboNode*> pending{root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    bool is_template = node->type == GUMBO_NODE_TEMPLATE;
    if (node->type == GUMBO_NODE_ELEMENT || is_template) visit(node);
    if (node->type != GUMBO_NODE_DOCUMENT && node->type != GUMBO_NODE_ELEMENT && !is_template) continue;
    if (is_template && templates == TemplateContents::skip) continue;
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = children.length; i > 0; --i) pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
  }
}

}  // namespace sorvane::pagereader
