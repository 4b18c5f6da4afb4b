// A library's file version, as an ELF note: readable from the file without loading it
// (win::GetFileVersion, `readelf -n`), and no export, so a plug-in keeps GetController as its
// only symbol. One use per library, at namespace scope in one of its sources:
//
//   ORVANE_FILE_VERSION("9.0.0.0")
#pragma once

#include <cstddef>
#include <cstdint>

namespace win::detail {

// An ELF note: name "Orvane", type 1, the version text with its terminating zero as descriptor.
template <std::size_t N> struct TVersionNote {
    uint32_t NameSize = 7;
    uint32_t DescSize = N;
    uint32_t Type = 1;
    char Name[8] = {'O', 'r', 'v', 'a', 'n', 'e', 0, 0};
    char Desc[(N + 3) & ~std::size_t(3)] = {};
    constexpr TVersionNote(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            Desc[i] = text[i];
    }
};

} // namespace win::detail

#define ORVANE_FILE_VERSION(text)                                                                  \
    [[gnu::section(".note.orvane.version"), gnu::used,                                             \
      gnu::aligned(4)]] static constexpr ::win::detail::TVersionNote<sizeof(text)>                 \
        orvane_file_version_note{text};
