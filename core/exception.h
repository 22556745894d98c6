// The ordinary error type of the system: an exception carrying a message text
// (usually taken from the resource table). Code that reports errors to the
// user catches this type; anything else is a fault and is never swallowed.
#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A value could not be converted between Variant kinds ("Could not convert variant ...").
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// A text did not parse as a number or date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Integer division or modulus by zero ("Division by zero").
class EDivByZero : public Exception {
public:
    using Exception::Exception;
};

// Floating-point division by zero ("Floating point division by zero").
class EZeroDivide : public Exception {
public:
    using Exception::Exception;
};

// Invalid floating-point operation ("Invalid floating point operation").
class EInvalidOp : public Exception {
public:
    using Exception::Exception;
};

// An integer result does not fit its type.
class EIntOverflow : public Exception {
public:
    using Exception::Exception;
};
