#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace vg::makedata {

// A text of a row as the directory file stores it: Windows-1251 bytes, one a letter, within
// the 16 bytes of the value up to 15 letters and in one allocation past that. A directory of
// millions of rows holds its texts in a third of what QStrings take. A text the code page
// cannot spell is kept as UTF-8, so that nothing is lost before it is written.
class Text {
public:
    Text() = default;
    Text(QStringView text); // NOLINT(google-explicit-constructor): rows are filled from QStrings
    Text(const QString& text) : Text(QStringView(text)) {} // NOLINT(google-explicit-constructor)
    Text(const Text& other);
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text();

    bool isEmpty() const { return size() == 0; }
    void clear() { *this = Text(); }
    QString toString() const;
    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)
    bool contains(QChar c) const;
    bool startsWith(QStringView prefix) const;

    // The stored bytes: Windows-1251, or UTF-8 where isUtf8().
    QByteArrayView bytes() const { return {data(), size()}; }
    bool isUtf8() const { return (tag_ & kUtf8) != 0; }

private:
    static constexpr int kInline = 15;
    static constexpr unsigned char kHeap = 0x80, kUtf8 = 0x40, kSizeMask = 0x3F;
    void assign(const char* bytes, qsizetype size, bool utf8);
    void release();
    bool onHeap() const { return (tag_ & kHeap) != 0; }
    char* heap() const;
    qsizetype size() const;
    const char* data() const { return onHeap() ? heap() : raw_; }

    // Inline: the bytes themselves. On the heap: the pointer, then the size as 32 bits.
    char raw_[kInline] = {};
    unsigned char tag_ = 0; // kHeap, kUtf8 and the inline size
};

} // namespace vg::makedata
