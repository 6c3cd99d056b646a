#pragma once

#include <QString>
#include <utility>
#include <variant>

// Why an operation gave nothing: one sentence that names no file (the caller
// knows which file it asked about and says so).
struct Failure {
    QString reason;
};

// What a step that makes nothing but an effect (a file written) hands back on success.
struct Done {};

// A value, or the reason there is none: what every reading, checking and
// planning step hands back, so that a message can always say what went wrong.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    explicit operator bool() const { return std::holds_alternative<T>(state_); }
    const T& operator*() const& { return std::get<T>(state_); }
    T&& operator*() && { return std::get<T>(std::move(state_)); }
    const T* operator->() const { return &std::get<T>(state_); }
    const QString& reason() const { return std::get<Failure>(state_).reason; }

private:
    std::variant<T, Failure> state_;
};
