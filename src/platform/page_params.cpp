/*
 * Splits each argument at its first equals sign and keeps the pair in one shared map, which the
 * lookups read.
 */
#include "platform/page_params.h"

namespace platform {

PageParams::State PageParams::state;

bool PageParams::Add(std::string_view argument) {
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (name.empty()) return false;
    // For "a=b=c" the name is "a" and the value "b=c"; "=x" has an empty name and was refused
    // above.
    Set(name, equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1));
    return true;
}

void PageParams::Set(std::string_view name, std::string_view value) {
    state.values.insert_or_assign(std::string(name), std::string(value));
}

bool PageParams::Has(std::string_view name) {
    return state.values.find(name) != state.values.end();
}

std::optional<std::string> PageParams::Get(std::string_view name) {
    const auto it = state.values.find(name);
    if (it == state.values.end()) return std::nullopt;
    return it->second;
}

bool PageParams::Any() {
    return !state.values.empty();
}

}  // namespace platform
