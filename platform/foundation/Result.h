#pragma once
// What an operation that may fail gives back: its value, or the reason it could not.
//
// - A Result<T> holds either a value of T or an Error, never both and never neither; Result<void>
//   holds an Error or nothing, which means done.
// - A value converts to a Result by itself (`return root;`); a failure is always spelled out
//   (`return Error("cannot write " + name);`), so a Result<std::string> can never mistake a reason
//   for its value or the other way round.
// - The reason is text for a person: it is shown, logged or printed as it stands.
// - Test a Result before reading it: `if (!written) return Error(written.error());`. Reading the
//   value of a failure, or the error of a success, is a fault of the caller.
// - A Result is [[nodiscard]]: a failure cannot be dropped without saying so.
#include <string>
#include <utility>
#include <variant>

namespace kt8 {

class Error {
public:
    explicit Error(std::string reason) : reason_(std::move(reason)) {}
    const std::string& reason() const& noexcept { return reason_; }
    std::string&& reason() && noexcept { return std::move(reason_); }

private:
    std::string reason_;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : outcome_(std::in_place_index<1>, std::move(error)) {}

    explicit operator bool() const noexcept { return outcome_.index() == 0; }

    T& operator*() & { return std::get<0>(outcome_); }
    const T& operator*() const& { return std::get<0>(outcome_); }
    T&& operator*() && { return std::get<0>(std::move(outcome_)); }
    T* operator->() { return &std::get<0>(outcome_); }
    const T* operator->() const { return &std::get<0>(outcome_); }

    const std::string& error() const& { return std::get<1>(outcome_).reason(); }

private:
    std::variant<T, Error> outcome_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    explicit operator bool() const noexcept { return !failed_; }

    const std::string& error() const& { return error_.reason(); }

private:
    Error error_{std::string()};
    bool failed_ = false;
};

}  // namespace kt8
