#include "core/variables.h"

#include "core/vector_data.h"

namespace tv {

int LastIndexOf(const std::vector<std::string>& names, int count, std::string_view name) {
    if (count > static_cast<int>(names.size())) count = static_cast<int>(names.size());
    for (int i = count; i >= 1; --i)
        if (names[static_cast<std::size_t>(i - 1)] == name) return i;
    return 0;
}

int AttributeIndex(const VectorData& d, std::string_view name) { return LastIndexOf(d.valnames(), d.valn(), name); }

NameLookup::NameLookup(const std::vector<std::string>& names, int count) {
    if (count > static_cast<int>(names.size())) count = static_cast<int>(names.size());
    last_.reserve(static_cast<std::size_t>(count < 0 ? 0 : count));
    for (int i = 1; i <= count; ++i) last_[names[static_cast<std::size_t>(i - 1)]] = i;
}

NameLookup::NameLookup(const VectorData& d) : NameLookup(d.valnames(), d.valn()) {}

int NameLookup::operator()(std::string_view name) const {
    auto at = last_.find(name);
    return at == last_.end() ? 0 : at->second;
}

}  // namespace tv
