#pragma once

#include <QList>
#include <QStringList>

// Which kinds of media a picker offers, as a set of bits. `images` includes the bit of
// `livePhotos`, yet offers no Live Photo.
class MediaTypeOptions
{
public:
    enum class ContentType { LivePhoto, HEIC, HEIF, Image, Audiovisual };

    constexpr MediaTypeOptions() = default;
    constexpr explicit MediaTypeOptions(int rawValue) : m_rawValue(rawValue) {}

    static constexpr MediaTypeOptions livePhotos() { return MediaTypeOptions(1); }
    static constexpr MediaTypeOptions images() { return MediaTypeOptions(3); }
    static constexpr MediaTypeOptions videos() { return MediaTypeOptions(4); }
    static constexpr MediaTypeOptions all() { return MediaTypeOptions(7); }

    constexpr int rawValue() const { return m_rawValue; }
    constexpr bool contains(MediaTypeOptions other) const { return (m_rawValue & other.m_rawValue) == other.m_rawValue; }
    constexpr bool isEmpty() const { return m_rawValue == 0; }
    constexpr void insert(MediaTypeOptions other) { m_rawValue |= other.m_rawValue; }
    constexpr void remove(MediaTypeOptions other) { m_rawValue &= ~other.m_rawValue; }

    friend constexpr MediaTypeOptions operator|(MediaTypeOptions a, MediaTypeOptions b) { return MediaTypeOptions(a.m_rawValue | b.m_rawValue); }
    friend constexpr MediaTypeOptions operator&(MediaTypeOptions a, MediaTypeOptions b) { return MediaTypeOptions(a.m_rawValue & b.m_rawValue); }
    friend constexpr MediaTypeOptions operator^(MediaTypeOptions a, MediaTypeOptions b) { return MediaTypeOptions(a.m_rawValue ^ b.m_rawValue); }
    friend constexpr bool operator==(MediaTypeOptions a, MediaTypeOptions b) = default;

    // The content types offered, in order.
    QList<ContentType> typeIdentifiers() const;
    // The same as MIME types for a file dialog: "any image" is every type the picture reader
    // reads (HEIC and HEIF included), audiovisual content is video/*.
    QStringList mimeTypes() const;

private:
    int m_rawValue = 0;
};
