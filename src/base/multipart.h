#pragma once

#include <QByteArray>

class Request;

namespace Multipart {

inline constexpr char boundaryPrefix[] = "brivello-form-boundary-";

// A new boundary: the fixed prefix and a random number below 2^32 as ten digits.
QByteArray newBoundary();

// The form body of a request: every field in map order (nested values depth-first), then
// every file part, then the closing boundary.
QByteArray encode(const Request &request, const QByteArray &boundary);

// "multipart/form-data; boundary=" and the boundary.
QByteArray contentType(const QByteArray &boundary);

} // namespace Multipart
