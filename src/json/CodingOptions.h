#pragma once

namespace superjson {

// How dates are written by the encoder and read by the strict decoder.
enum class DateCoding {
    SecondsSinceReferenceDate, // a number of seconds since 2001-01-01T00:00:00Z
    SecondsSince1970,
    MillisecondsSince1970,
    ISO8601, // "2024-05-01T08:30:00Z"
};

// The strict decoder: exact JSON kinds, every required member present, unknown members ignored.
struct CodingOptions
{
    DateCoding dates = DateCoding::SecondsSinceReferenceDate;
};

// Stored: the plain coding rules. Reply: members with a transform are written by it.
enum class EncodeForm { Stored, Reply };

struct EncodeOptions
{
    EncodeForm form = EncodeForm::Stored;
    DateCoding dates = DateCoding::SecondsSinceReferenceDate;
};

} // namespace superjson
