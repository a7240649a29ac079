#pragma once

#include <QString>
#include <exception>

namespace wxa {

// Error numbers the program relies on. They keep the numbers of the original
// run-time so that the error log reads the same.
namespace err {
inline constexpr int InvalidArgument = 5;      // fetching a missing key, a bad argument
inline constexpr int Overflow = 6;
inline constexpr int ObjectNotSet = 91;        // a form or object that was never created             // a value too wide for its member
inline constexpr int SubscriptOutOfRange = 9;  // an index outside an array
inline constexpr int TypeMismatch = 13;
inline constexpr int InvalidUseOfNull = 94;    // a NULL where a value is needed
inline constexpr int DuplicateKey = 457;       // adding a key a collection already holds
inline constexpr int FileNotFound = 53;
inline constexpr int DiskFull = 61;            // a write that found no room left on the disk
inline constexpr int PathAccess = 75;
inline constexpr int TooFewParameters = 3061;  // an unknown column in a query
inline constexpr int FileNotFoundDb = 3024;     // a database file that is not there
inline constexpr int CannotOpenDatabase = 3051;
inline constexpr int TableNotFound = 3078;
inline constexpr int ItemNotFound = 3265;      // a table, column or field that is not there
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DatabaseError = 3146;     // any other failure of the database engine
}  // namespace err

// The one error type of the program: a number and a description, as the
// error log writes them. Procedures that "log and raise again" catch it,
// log it under their own name and rethrow it.
class Error : public std::exception {
public:
    Error(int number, QString description);

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray what_;
};

// Convenience constructors for the common cases.
Error subscriptError(const QString& detail = {});
Error missingKeyError(const QString& key);
Error duplicateKeyError(const QString& key);
// The error of a file that could not be written, from the system's reason:
// the disk full error when the disk (or the file size the system allows) has
// no room left, else the path/file access error.
Error writeError(const QString& path, const QString& reason);

}  // namespace wxa
