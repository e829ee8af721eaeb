/*
 * Keeps a string either inside raw_ or in a heap block that the object owns, with tag_ telling
 * which, in what encoding and, for the inline form, how long. Construction from text or by copy
 * goes through assign, which overwrites raw_ without freeing, so it may only run while no block is
 * held. Moves hand the block over and empty the source.
 */
#include "text.h"

#include "data/cp1251.h"

#include <cstring>

namespace vg::makedata {

Text::Text(QStringView text) {
    const QByteArray bytes = data::toCp1251(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each byte is turned back and compared with its letter; the first that differs means the
        // code page cannot spell the text, and the whole of it is stored as UTF-8.
        if (data::cp1251ToUnicode(static_cast<unsigned char>(bytes[i])) != text[i].unicode()) {
            const QByteArray utf8 = text.toUtf8();
            assign(utf8.constData(), utf8.size(), true);
            return;
        }
    }
    assign(bytes.constData(), bytes.size(), false);
}

Text::Text(const Text& other) { assign(other.data(), other.size(), other.isUtf8()); }

Text::Text(Text&& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    tag_ = other.tag_;
    // A zero tag makes the source an empty inline text, so its destructor does not free the block
    // that now belongs here.
    other.tag_ = 0;
}

Text& Text::operator=(const Text& other) {
    if (this != &other) {
        // The copy is made first: if its allocation throws, the old value is still whole.
        Text copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Text& Text::operator=(Text&& other) noexcept {
    if (this != &other) {
        release();
        std::memcpy(raw_, other.raw_, sizeof raw_);
        tag_ = other.tag_;
        other.tag_ = 0;
    }
    return *this;
}

Text::~Text() { release(); }

void Text::assign(const char* bytes, qsizetype size, bool utf8) {
    const unsigned char flag = utf8 ? kUtf8 : 0;
    if (size <= kInline) {
        std::memcpy(raw_, bytes, std::size_t(size));
        // The size fits the low bits beside the flags: 15 bytes of UTF-8 give 0x4F, while a 16th
        // byte sends the text to the heap.
        tag_ = static_cast<unsigned char>(flag | size);
        return;
    }
    char* block = new char[std::size_t(size)];
    std::memcpy(block, bytes, std::size_t(size));
    const auto stored = quint32(size);
    // raw_ has no alignment for a pointer, so pointer and size go in and out by memcpy; with
    // 8-byte pointers they take 12 of its 15 bytes.
    std::memcpy(raw_, &block, sizeof block);
    std::memcpy(raw_ + sizeof block, &stored, sizeof stored);
    tag_ = kHeap | flag;
}

void Text::release() {
    if (onHeap())
        delete[] heap();
    tag_ = 0;
}

char* Text::heap() const {
    char* block = nullptr;
    std::memcpy(&block, raw_, sizeof block);
    return block;
}

qsizetype Text::size() const {
    if (!onHeap())
        return tag_ & kSizeMask;
    quint32 stored = 0;
    std::memcpy(&stored, raw_ + sizeof(char*), sizeof stored);
    return stored;
}

QString Text::toString() const {
    return isUtf8() ? QString::fromUtf8(bytes()) : data::fromCp1251(bytes());
}

bool Text::contains(QChar c) const { return toString().contains(c); }

bool Text::startsWith(QStringView prefix) const { return toString().startsWith(prefix); }

} // namespace vg::makedata
