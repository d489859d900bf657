#pragma once
// What a function a screen calls gives back: its value, or the text that tells the user why
// there is none. The platform and the engines throw db::DbError inside; the function a screen
// calls catches it at its edge and turns it into a failure with a readable text, so a screen
// never needs a try block and never shows SQL.
//
//     Result<QString> r = store.cancel(number);
//     if (!r) { boxes::Warning(r.error()); return; }
//     show(r.value());
//
// `return Fail(text);` converts to a failed Result of any type; `return Ok();` is the success
// of a Result<void>.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tarn {

template <typename T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result failure(QString error)
    {
        Result r;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T valueOr(T fallback) const { return ok() ? *value_ : std::move(fallback); }
    // Why there is no value; empty on success.
    const QString& error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    QString error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    static Result failure(QString error)
    {
        Result r;
        r.ok_ = false;
        r.error_ = std::move(error);
        return r;
    }
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const QString& error() const { return error_; }

private:
    bool ok_ = true;
    QString error_;
};

// A failure of any result type.
struct Failure {
    QString error;
    template <typename T>
    operator Result<T>() const { return Result<T>::failure(error); }
};
inline Failure Fail(QString error) { return Failure{std::move(error)}; }
inline Result<void> Ok() { return {}; }

}  // namespace tarn
