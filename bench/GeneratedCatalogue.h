#pragma once
// A generated "all.dat" of 10,000 records: 4,000 sites and 6,000 panoramas (every other site has two, the
// first of them stereo) in 100 countries and 1,000 cities, with names that use the Turkish letters so that
// the collation works on realistic text. The catalogue and menu-content benchmarks read the same text.
#include <random>
#include <string>
#include <vector>

namespace generated_catalogue {

constexpr int SITES = 4000;
constexpr int PANORAMAS = 6000;

inline std::string Name(std::mt19937& random, const char* kind, int number) {
    static const char* const syllables[] = {"Ça", "ğı", "İs", "şe", "Ö",  "ün",
                                            "ka", "le", "Ba", "dı", "Ir", "mo"};
    std::string turkish;
    for (int i = 0; i < 3; ++i) turkish += syllables[random() % std::size(syllables)];
    const std::string n = std::to_string(number);
    return turkish + " " + n + ";" + kind + " " + n + ";" + "مدينة " + n;
}

}  // namespace generated_catalogue

inline const std::string& GeneratedCatalogueText() {
    using namespace generated_catalogue;
    static const std::string text = [] {
        std::mt19937 random(11);
        std::vector<std::string> countries, cities;
        for (int i = 0; i < 100; ++i) countries.push_back(Name(random, "Country", i));
        for (int i = 0; i < 1000; ++i) cities.push_back(Name(random, "City", i));
        std::string all;
        int panoramas = 0;
        for (int s = 0; s < SITES; ++s) {
            const std::string id = "SITE_" + std::to_string(s);
            const std::string& city = cities[static_cast<size_t>(s) % cities.size()];
            const std::string& country = countries[static_cast<size_t>(s) % countries.size()];
            const std::string common = ":" + country + ":" + city + ":" + Name(random, "Site", s);
            all += "Cami:::" + id + common + "::\n";
            const int count = s % 2 == 0 ? 2 : 1;
            for (int p = 0; p < count && panoramas < PANORAMAS; ++p, ++panoramas) {
                all += "Cami::" + id + ":" + id + "_" + std::to_string(p) + common +
                       ":;;:" + (p == 0 ? "S" : "") + "\n";
            }
        }
        return all;
    }();
    return text;
}
