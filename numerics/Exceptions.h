#pragma once
// Every fault the program reports, in one place. Plain C++: each layer sees
// it. The messages are those the error box shows, without the period.
#include <exception>
#include <string>

// Base of every fault the program reports in its error box.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// The floating-point faults that stop a command (fpu::Raise, Extended.h).
class EMathError : public Exception { public: using Exception::Exception; };
class EInvalidOp : public EMathError { public: EInvalidOp() : EMathError("Invalid floating point operation") {} };
class EZeroDivide : public EMathError { public: EZeroDivide() : EMathError("Floating point division by zero") {} };
class EOverflow : public EMathError { public: EOverflow() : EMathError("Floating point overflow") {} };

// Thrown when the user stops a command (Job.h); it ends the command as a
// fault would, but nothing shows it.
class ECancelled : public Exception { public: ECancelled() : Exception("Cancelled") {} };

// A command's data would pass its memory budget (platform/Memory.h), or an
// allocation failed.
class EOutOfMemory : public Exception { public: EOutOfMemory() : Exception("Out of memory") {} };

// A field text that is not a number (platform/TextConvert.h).
class EConvertError : public Exception { public: using Exception::Exception; };

// A file that could not be written (platform/WholeFile.h); the text names
// it and gives the system's reason.
class EWriteError : public Exception { public: using Exception::Exception; };
