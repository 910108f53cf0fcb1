// Sorting of countries, cities and their sites: the Turkish collation sequence, plain code units otherwise,
// stable for equal titles, and a true ordering for std::stable_sort.
#include "MenuFixture.h"

#include <algorithm>
#include <random>

namespace {

// Checks the title order from two sides: through the lists that a load leaves behind and through
// the two comparators themselves. Loaded lists are compared with fixed results, while
// CompareTurkishTitles and CompareTitles are called on chosen pairs, on triples of fixture items
// and on neighbours in a large generated list. The comparators take two items and no language, so
// Localizer::state.language has to be set, by Load or by hand, before titles are compared or
// sorted.
std::vector<std::string> Titles(const MenuList& list) {
    std::vector<std::string> titles;
    // Translate picks the part for the current language, so one list reads differently after a
    // change: a title of Çad;Chad gives Çad in Turkish and Chad in English.
    for (const MenuItem* item : list) titles.push_back(Localizer::Translate(item->title));
    return titles;
}

std::vector<std::string> Ids(const MenuList& list) {
    std::vector<std::string> ids;
    // Entries without an itemId, such as those of the root level, come out as empty strings here.
    for (const MenuItem* item : list) ids.push_back(item->itemId);
    return ids;
}

class CatalogueSortTest : public CatalogueFixture {
protected:
    // Every country, city and site of the fixture.
    std::vector<const MenuItem*> FixtureItems() {
        // This leaves the language at Turkish; a caller that wants another sets it afterwards. The
        // returned pointers come from this catalogue's lists, so use them while it exists.
        catalogue->Load(nullptr, "all.dat", Localizer::LANGUAGE_TURKISH, "x/");
        std::vector<const MenuItem*> items;
        // Ten countries, sixteen cities and twenty sites make 46 items. Cezayir is both a country
        // and a city, which supplies a pair of different items that compare equal.
        for (const MenuList* list :
             {&catalogue->countryItems, &catalogue->cityItems, &catalogue->siteItems}) {
            items.insert(items.end(), list->begin(), list->end());
        }
        return items;
    }
};

TEST_F(CatalogueSortTest, FixtureInTurkish) {
    // The last argument becomes localBaseUrl, which no assertion in these tests reads, so a short
    // dummy text does.
    catalogue->Load(nullptr, "all.dat", Localizer::LANGUAGE_TURKISH, "x/");
    // An Arabic first letter ranks before every character of the sequence; Ç after C, before D; İ after I.
    EXPECT_EQ(Titles(catalogue->countryItems),
              (std::vector<std::string>{"مصر", "Bosna Hersek", "Cezayir", "Çad", "Danimarka", "Filistin",
                                        "Hollanda", "Irak", "İran", "Türkiye"}));
    // The forms of the letter rank I, ı, İ, i, so Iğdır, ılıca and İstanbul are settled by their
    // first character.
    EXPECT_EQ(Titles(catalogue->cityItems),
              (std::vector<std::string>{"Amsterdam", "Bursa", "Cezayir", "Cizre", "Çorum", "Encamena",
                                        "Iğdır", "ılıca", "İstanbul", "İzmir", "Kahire", "Kopenhag", "Kudüs",
                                        "Mostar", "Rotterdam", "Saraybosna"}));
    // The children of a country and of a city are sorted; a shorter title sorts first.
    const MenuItem& turkey = *catalogue->countriesByText.at("Türkiye;Turkey;تركيا");
    EXPECT_EQ(
        Titles(*turkey.items),
        (std::vector<std::string>{"Cizre Ulu Camii", "Çamlık Parkı", "Galata Kulesi", "Galata Kulesi (yeni)",
                                  "Konak Meydanı", "Koza Han", "Sultanahmet Camii", "Topkapı Sarayı"}));
    // The root level, the categories and a site's panoramas keep file order.
    EXPECT_EQ(catalogue->rootItems[20]->key, "Köprü");
    EXPECT_EQ(Ids(*catalogue->sitesById.at("IST_Blue")->items),
              (std::vector<std::string>{"IST_Blue_Court", "IST_Blue_Hall", "IST_Blue_Dome"}));
    EXPECT_EQ(Ids(*catalogue->categoriesByKey.at("Cami")->items),
              (std::vector<std::string>{"IST_Blue", "ROT_Mevlana"}));
}

TEST_F(CatalogueSortTest, FixtureInEnglishByCodeUnits) {
    catalogue->Load(nullptr, "all.dat", Localizer::LANGUAGE_ENGLISH, "x/");
    EXPECT_EQ(Titles(catalogue->countryItems),
              (std::vector<std::string>{"Algeria", "Bosnia and Herzegovina", "Chad", "Denmark", "Egypt",
                                        "Holland", "Iran", "Iraq", "Palestine", "Turkey"}));
    // Re-sorting after a language change follows the new language.
    Localizer::state.language = Localizer::LANGUAGE_TURKISH;
    Catalogue::SortCatalogue();
    // The entry for Egypt moves from fifth place to first, because its Turkish text begins with an
    // Arabic letter.
    EXPECT_EQ(Titles(catalogue->countryItems).front(), "مصر");
}

TEST_F(CatalogueSortTest, PairRules) {
    // The expected values are exactly -1, 0 or 1 and are compared with EXPECT_EQ, so a comparator
    // returning some other negative or positive number fails.
    struct Case {
        int language;
        const char* a;
        const char* b;
        int turkish;  // CompareTurkishTitles (a, b)
        int plain;    // CompareTitles (a, b)
    };
    const Case cases[] = {
        {0, "Cuma", "Çad", -1, -1},
        {0, "cuma", "Çad", -1, -1},
        {0, "Çzz", "Dal", -1, 1},
        {0, "Izmir", "ılıca", -1, -1},
        {0, "ızgara", "İzmir", -1, 1},
        {0, "Işık", "İğne", -1, -1},
        {0, "İzmir", "irmak", -1, 1},
        {0, "مصر", " a", -1, 1},
        {0, "Ab", "A", 1, 1},
        {0, "A", "a", -1, -1},
        {0, "a", "B", -1, 1},
        {0, "Kule", "Kule", 0, 0},
        {0, "Z9", "Z@", -1, -1},
        {0, "Z~", "Zz", 1, 1},
        {0, "#", "_", 1, -1},
        {1, "Çad;Chad", "Zambiya;Zambia", -1, -1},
        {1, "Çad;Çad", "Zambiya;Zambia", -1, 1},
        {0, "خ", "ح", 0, 1},                             // outside the sequence: one shared rank
        {0, "\xF0\x9F\x98\x80", "\xEF\xBF\xBF", 1, -1},  // above U+FFFF: two units, the first a surrogate
        {0, "a\xFF", "a\xEF\xBF\xBD", 0, 0},             // invalid UTF-8 reads as U+FFFD
    };
    for (const Case& c : cases) {
        // The language picks the text and the function picks the rule: with language 1, both
        // comparators read Çad;Chad as Chad.
        Localizer::state.language = c.language;
        const MenuItem a({.title = c.a});
        const MenuItem b({.title = c.b});
        EXPECT_EQ(Catalogue::CompareTurkishTitles(a, b), c.turkish) << c.a << " / " << c.b;
        EXPECT_EQ(Catalogue::CompareTurkishTitles(b, a), -c.turkish) << c.a << " / " << c.b;
        EXPECT_EQ(Catalogue::CompareTitles(a, b), c.plain) << c.a << " / " << c.b;
        EXPECT_EQ(Catalogue::CompareTitles(b, a), -c.plain) << c.a << " / " << c.b;
    }
}

TEST_F(CatalogueSortTest, EqualTitlesKeepFileOrder) {
    for (const int language : {Localizer::LANGUAGE_TURKISH, Localizer::LANGUAGE_ENGLISH}) {
        // The new catalogue is constructed before the assignment destroys the old one, so for a
        // moment both exist.
        catalogue = std::make_unique<Catalogue>();
        catalogue->Load(nullptr, "none.dat", language, "x/");
        // Z1 stands first in the text but has to end up last, so a list left unsorted fails.
        catalogue->ReadLines(
            "Cami:::Z1:C:K:Zeytin;Olive::\n"
            "Cami:::A1:C:K:Ayna;Mirror::\n"
            "Han:::A2:C:K:Ayna;Mirror::\n"
            "Cami:::A3:C:K:Ayna;Mirror::\n"
            "Cami:::X1:مصر;Egypt:K:خان;Mirror::\n"
            "Cami:::X2:مصر;Egypt:K:حان;Mirror::\n");
        // Cities are keyed by their text alone, so the sites of country C and those of Egypt meet
        // in the one list for K.
        const MenuList& sites = *catalogue->citiesByText.at("K")->items;
        if (language == Localizer::LANGUAGE_TURKISH) {
            // The two Arabic titles share the rank of characters outside the sequence.
            EXPECT_EQ(Ids(sites), (std::vector<std::string>{"X1", "X2", "A1", "A2", "A3", "Z1"}));
        } else {
            // Five sites are called Mirror in English and stay in line order; Olive follows them.
            EXPECT_EQ(Ids(sites), (std::vector<std::string>{"A1", "A2", "A3", "X1", "X2", "Z1"}));
        }
    }
}

TEST_F(CatalogueSortTest, BothComparatorsAreOrderingsOverTheFixtureTitles) {
    const std::vector<const MenuItem*> items = FixtureItems();
    for (const int language :
         {Localizer::LANGUAGE_TURKISH, Localizer::LANGUAGE_ENGLISH, Localizer::LANGUAGE_ARABIC}) {
        Localizer::state.language = language;
        for (const auto compare : {&Catalogue::CompareTurkishTitles, &Catalogue::CompareTitles}) {
            const size_t n = items.size();
            // order[i * n + j] keeps the result for items i and j, so the triple loop below reads
            // stored numbers and each pair is compared once per direction.
            std::vector<int> order(n * n);
            for (size_t i = 0; i < n; ++i) {
                for (size_t j = 0; j < n; ++j) order[i * n + j] = compare(*items[i], *items[j]);
            }
            for (size_t i = 0; i < n; ++i) {
                ASSERT_EQ(order[i * n + i], 0) << language;  // irreflexive
                for (size_t j = 0; j < n; ++j) {
                    ASSERT_EQ(order[i * n + j], -order[j * n + i]) << language;  // antisymmetric
                    for (size_t k = 0; k < n; ++k) {
                        const int ij = order[i * n + j], jk = order[j * n + k], ik = order[i * n + k];
                        if (ij < 0 && jk < 0) {
                            ASSERT_LT(ik, 0) << language;  // transitive
                        }
                        if (ij == 0 && jk == 0) {
                            ASSERT_EQ(ik, 0) << language;  // equivalence is transitive
                        }
                    }
                }
            }
        }
    }
}

TEST_F(CatalogueSortTest, LargeShuffledListSortsStably) {
    // Titles from the sequence's letters, Turkish pairs, an Arabic letter and a character above U+FFFF.
    const std::vector<std::string> letters = {"a", "A", "ç", "Ç", "ı", "I", "i",
                                              "İ", "ş", "z", "خ", " ", "9", "\xF0\x9F\x98\x80"};
    // The fixed seed gives the same titles on each run, so a failing index can be reproduced.
    std::mt19937 random(7);
    std::string text;
    const int count = 4000;
    for (int i = 0; i < count; ++i) {
        std::string title;
        const int length = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < length; ++k) title += letters[random() % letters.size()];
        // The random title goes into the city field. Lines with the same text share one city, so
        // there are fewer cities than the 4000 sites.
        text += "Cami:::S" + std::to_string(i) + ":C:" + title + ":T::\n";
    }
    for (const int language : {Localizer::LANGUAGE_TURKISH, Localizer::LANGUAGE_ENGLISH}) {
        catalogue = std::make_unique<Catalogue>();
        catalogue->Load(nullptr, "none.dat", language, "x/");
        catalogue->ReadLines(text);
        const MenuList& cities = catalogue->cityItems;
        // Keeps the neighbour loop from passing on an empty or tiny list.
        ASSERT_GT(cities.size(), 100u);
        // The comparator has to match the language of the load: Ç precedes z in Turkish but
        // follows it by code units (0xC7 against 0x7A).
        const auto compare = language == Localizer::LANGUAGE_TURKISH ? &Catalogue::CompareTurkishTitles
                                                                     : &Catalogue::CompareTitles;
        for (size_t i = 1; i < cities.size(); ++i) {
            const int order = compare(*cities[i - 1], *cities[i]);
            ASSERT_LE(order, 0) << i;
            // Equal titles keep file order (site numbers rise with the line).
            if (order == 0) {
                // In Turkish, two خ tie with the single character above U+FFFF, as both are two
                // units of the shared rank. The sites here are all titled T, so the first one
                // listed is the city's earliest line. The number is parsed because as text S10
                // would come before S9.
                ASSERT_LT(std::stoi((*cities[i - 1]->items)[0]->itemId.substr(1)),
                          std::stoi((*cities[i]->items)[0]->itemId.substr(1)));
            }
        }
    }
}

}  // namespace
