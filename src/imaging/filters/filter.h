#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <variant>

#include "imaging/filters/filter_image.h"

inline const QString kCIInputImageKey = QStringLiteral("inputImage");
inline const QString kCIInputBackgroundImageKey = QStringLiteral("inputBackgroundImage");
inline const QString kCIInputTargetImageKey = QStringLiteral("inputTargetImage");
inline const QString kCIInputMaskImageKey = QStringLiteral("inputMaskImage");
inline const QString kCIInputEVKey = QStringLiteral("inputEV");
inline const QString kCIInputSharpnessKey = QStringLiteral("inputSharpness");
inline const QString kCIInputAngleKey = QStringLiteral("inputAngle");
inline const QString kCIOutputImageKey = QStringLiteral("outputImage");

struct FilterVector {
    double x = 0;
    double y = 0;
    bool operator==(const FilterVector&) const = default;
};

// An input's value: nothing, a number, a 2-vector or an image.
using FilterValue = std::variant<std::monostate, float, FilterVector, FilterImage>;

struct FilterSpec;

// One of the named filters: its inputs start at their documented defaults,
// and its output is a new lazy image built from the current inputs.
class Filter {
public:
    // None for a name that is not one of the filters.
    static std::unique_ptr<Filter> filterWithName(const QString& name);
    static QStringList filterNames();

    const QString& name() const;
    void setDefaults();
    // Keys the filter does not have are ignored.
    void setValue(const FilterValue& value, const QString& key);
    FilterValue valueForKey(const QString& key) const;
    // The filter's input keys.
    QStringList attributes() const;
    // None while the input image is not set.
    FilterImage outputImage() const;

    float number(const QString& key) const;
    FilterVector vector(const QString& key) const;
    FilterImage image(const QString& key) const;

private:
    explicit Filter(const FilterSpec& spec);
    const FilterSpec& spec_;
    std::map<QString, FilterValue> inputs_;
};

struct FilterSpec {
    QString name;
    std::vector<std::pair<QString, FilterValue>> defaults;  // every input but the image
    FilterImage (*output)(const Filter& filter, const FilterImage& input);
    std::vector<QString> imageKeys = {kCIInputImageKey};
};
