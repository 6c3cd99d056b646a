/*
 * Gives named filters built from the FilterKernels table. Each Filter refers to one spec and keeps
 * its inputs in a map seeded from the spec's defaults. When asked for its image, it hands those
 * inputs to the spec's output function. The typed getters read inputs with fallbacks, so kernels
 * always get a value.
 */
#include "imaging/filters/filter.h"

#include <algorithm>

#include "imaging/filters/filter_kernels.h"

namespace {

// Built once on first use and never freed, so the spec references each Filter holds stay valid.
const std::vector<FilterSpec>& specs() {
    static const std::vector<FilterSpec> table = FilterKernels::specs();
    return table;
}

template <typename T>
T valueOr(const FilterValue& value, T fallback) {
    const T* held = std::get_if<T>(&value);
    return held ? *held : fallback;
}

}  // namespace

std::unique_ptr<Filter> Filter::filterWithName(const QString& name) {
    const auto& table = specs();
    const auto it = std::find_if(table.begin(), table.end(), [&](const FilterSpec& s) { return s.name == name; });
    // The constructor is private, hence new instead of make_unique; the first spec with the name
    // is used.
    return it == table.end() ? nullptr : std::unique_ptr<Filter>(new Filter(*it));
}

QStringList Filter::filterNames() {
    QStringList names;
    for (const FilterSpec& spec : specs()) names.append(spec.name);
    return names;
}

Filter::Filter(const FilterSpec& spec) : spec_(spec) { setDefaults(); }

const QString& Filter::name() const { return spec_.name; }

void Filter::setDefaults() {
    // Only the keys with defaults are reset; images set through setValue stay.
    for (const auto& [key, value] : spec_.defaults) inputs_[key] = value;
}

void Filter::setValue(const FilterValue& value, const QString& key) {
    const QStringList keys = attributes();
    // The kind of value is not checked; a value of the wrong kind reads as the getter's fallback.
    if (keys.contains(key)) inputs_[key] = value;
}

FilterValue Filter::valueForKey(const QString& key) const {
    const auto it = inputs_.find(key);
    return it == inputs_.end() ? FilterValue() : it->second;
}

QStringList Filter::attributes() const {
    QStringList keys(spec_.imageKeys.begin(), spec_.imageKeys.end());
    for (const auto& entry : spec_.defaults) keys.append(entry.first);
    return keys;
}

FilterImage Filter::outputImage() const {
    const FilterImage input = image(kCIInputImageKey);
    return input.isNull() ? FilterImage() : spec_.output(*this, input);
}

// A missing input, or one of another kind, gives 0, the zero vector or no image.
float Filter::number(const QString& key) const { return valueOr(valueForKey(key), 0.0f); }
FilterVector Filter::vector(const QString& key) const { return valueOr(valueForKey(key), FilterVector{}); }
FilterImage Filter::image(const QString& key) const { return valueOr(valueForKey(key), FilterImage()); }
