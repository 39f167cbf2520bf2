/*
 * Flattens a Document into text for checking. Each page's texts are sorted by baseline, then by x,
 * and joined by a blank on a shared baseline or a newline otherwise; each page ends with a newline
 * and a form feed. Lines and pictures are not written.
 */
#include "core/reports/report_document.h"

#include <algorithm>
#include <string_view>

namespace rvm::report {

std::string PlainText(const Document& document) {
    const std::string pages = std::to_string(document.pages.size());
    std::string out;
    for (const Page& page : document.pages) {
        std::vector<const TextItem*> items;
        for (const TextItem& t : page.texts) items.push_back(&t);
        std::stable_sort(items.begin(), items.end(), [](const TextItem* a, const TextItem* b) {
            if (a->y != b->y) return a->y < b->y;
            return a->x < b->x;
        });
        double lineY = -1;
        for (const TextItem* t : items) {
            if (lineY >= 0) out += t->y == lineY ? " " : "\n";
            lineY = t->y;
            std::string text = t->text;
            const std::string_view mark = kTotalPages;
            // Every occurrence is replaced, so a 3-page document gets "3".
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), pages);
            out += text;
        }
        out += "\n\f";
    }
    return out;
}

}  // namespace rvm::report
