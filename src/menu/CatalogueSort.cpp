// Sorting of the country and city lists: the Turkish collation sequence, or plain UTF-16 code units.
#include "menu/Catalogue.h"

#include "ui/Localizer.h"
#include "ui/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace {

// The collation sequence in rank order; a character outside it ranks 0, before every character in it.
constexpr std::u16string_view TURKISH_SEQUENCE =
    u" _'-!\"#$%&()*,./:;?[\\]^`+<=>0123456789@"
    u"AaÀàÂâBbCcÇçDdEeFfGgĞğHhIıİiÎîJjKkLlMmNnOoÖöPpQqRrSsŞşTtUuÛûÙùÜüVvWwXxYyZz{|}~";

// Every character of the sequence lies below U+0180.
constexpr size_t RANKED_UNITS = 0x180;

constexpr std::array<uint8_t, RANKED_UNITS> MakeRanks() {
    std::array<uint8_t, RANKED_UNITS> ranks{};
    for (size_t i = 0; i < TURKISH_SEQUENCE.size(); ++i) {
        ranks[TURKISH_SEQUENCE[i]] = static_cast<uint8_t>(i + 1);
    }
    return ranks;
}
constexpr std::array<uint8_t, RANKED_UNITS> RANKS = MakeRanks();
static_assert(TURKISH_SEQUENCE.size() < 255);

using SortKey = std::u16string;

// The translated title as code units; in Turkish each unit replaced by its rank, so that both orders are a
// plain lexicographic comparison of keys (first differing unit, then the shorter first).
SortKey MakeKey(const MenuItem& item, bool turkish) {
    SortKey key = ToUtf16(Localizer::Translate(item.title));
    if (turkish) {
        for (char16_t& unit : key) unit = unit < RANKED_UNITS ? RANKS[unit] : 0;
    }
    return key;
}

int CompareKeys(const SortKey& a, const SortKey& b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Stable, and each title is translated and converted once per sort.
void SortList(MenuList& list, bool turkish) {
    std::vector<SortKey> keys;
    keys.reserve(list.size());
    for (const MenuItem* item : list) keys.push_back(MakeKey(*item, turkish));
    std::vector<size_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return CompareKeys(keys[a], keys[b]) < 0; });
    MenuList sorted;
    sorted.reserve(list.size());
    for (const size_t index : order) sorted.push_back(list[index]);
    list = std::move(sorted);
}

}  // namespace

int Catalogue::CompareTurkishTitles(const MenuItem& a, const MenuItem& b) {
    return CompareKeys(MakeKey(a, true), MakeKey(b, true));
}

int Catalogue::CompareTitles(const MenuItem& a, const MenuItem& b) {
    return CompareKeys(MakeKey(a, false), MakeKey(b, false));
}

void Catalogue::SortCatalogue() {
    Catalogue* catalogue = state.current;
    if (catalogue == nullptr) return;
    const bool turkish = Localizer::state.language == Localizer::LANGUAGE_TURKISH;
    SortList(catalogue->cityItems, turkish);
    SortList(catalogue->countryItems, turkish);
    for (MenuItem* city : catalogue->cityItems) SortList(*city->items, turkish);
    for (MenuItem* country : catalogue->countryItems) SortList(*country->items, turkish);
}
