#pragma once
// The pages of a long list read as the grid shows them: the last few pages read are held and
// the one used longest ago is dropped first, so a list holds the same few rows whatever it
// lists.

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace tarn::framework {

template <class Row>
class PageCache {
public:
    using Page = std::vector<Row>;
    explicit PageCache(size_t kept) : kept_(kept) {}

    // The page by its number, read by read(number) when it is not held. A read that gives no
    // page holds nothing (nullptr): the page is read again when next asked for.
    const Page* page(int number, const std::function<std::optional<Page>(int)>& read) const
    {
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (it->first == number) {
                pages_.splice(pages_.begin(), pages_, it);
                return &pages_.front().second;
            }
        std::optional<Page> rows = read(number);
        if (!rows)
            return nullptr;
        if (pages_.size() >= kept_)
            pages_.pop_back();
        pages_.emplace_front(number, std::move(*rows));
        return &pages_.front().second;
    }
    void clear() { pages_.clear(); }
    // The page is read again when next asked for.
    void drop(int number)
    {
        pages_.remove_if([number](const std::pair<int, Page>& p) { return p.first == number; });
    }
    int held() const { return int(pages_.size()); }

private:
    size_t kept_;
    mutable std::list<std::pair<int, Page>> pages_;  // the most recently used first
};

}  // namespace tarn::framework
