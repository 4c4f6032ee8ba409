// Tests of the built Quivra library as a program outside the project uses it: loaded at run
// time, reached only through its one exported name.
#include "tablet/quivra.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tablet/fake_tablet.h"

namespace {

const char* const LIBRARY_PATH = LUMVERA_BINARY_DIR "/lib/libQuivra.so";

// The names of the symbols a 64-bit ELF shared object defines in its dynamic symbol table
// with global or weak binding, that is, the names it exports.
std::set<std::string> ExportedSymbols(const std::vector<unsigned char>& image) {
  std::set<std::string> names;
  auto fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset <= image.size() && size <= image.size() - offset;
  };
  Elf64_Ehdr header;
  if (!fits(0, sizeof header)) return names;
  std::memcpy(&header, image.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr) ||
      !fits(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) {
    return names;
  }
  auto section = [&](unsigned index) {
    Elf64_Shdr s;
    std::memcpy(&s, image.data() + header.e_shoff + index * sizeof(Elf64_Shdr), sizeof s);
    return s;
  };
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum) continue;
    const Elf64_Shdr strings = section(symbols.sh_link);
    if (!fits(symbols.sh_offset, symbols.sh_size) || !fits(strings.sh_offset, strings.sh_size)) {
      continue;
    }
    for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, image.data() + symbols.sh_offset + at, sizeof symbol);
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      if (symbol.st_name >= strings.sh_size) continue;
      const char* name =
          reinterpret_cast<const char*>(image.data() + strings.sh_offset) + symbol.st_name;
      names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
    }
  }
  return names;
}

TEST(QuivraLibrary, ExportsOnlyTheFactory) {
  std::ifstream file(LIBRARY_PATH, std::ios::binary);
  ASSERT_TRUE(file) << LIBRARY_PATH;
  const std::vector<unsigned char> image{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
  EXPECT_EQ(ExportedSymbols(image), std::set<std::string>{"getQuivraImpl"});
}

TEST(QuivraLibrary, FactoryFoundByNameGivesAnObjectWithoutTablet) {
  // This program carries Quivra's code too; with a tablet simulated here, only the library's
  // own copy can answer that there is none.
  const WinTabService saved_service = wintab_service;
  fake_tablet = FakeTablet{};
  InstallFakeTablet();

  void* library = dlopen(LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Factory = Quivra* (*)();
  auto factory = reinterpret_cast<Factory>(dlsym(library, "getQuivraImpl"));
  ASSERT_NE(factory, nullptr) << dlerror();

  Quivra* quivra = factory();
  ASSERT_NE(quivra, nullptr);
  int window_object = 0;
  EXPECT_FALSE(quivra->Open(&window_object, true, false));  // no WinTab here
  EXPECT_EQ(quivra->HasOrientation(), 0);
  EXPECT_EQ(quivra->HasPressure(), 0);
  PenSample sample = {1, 2, 3, 4, 5.0f, 6.0f, 7.0, 8, 9};
  EXPECT_FALSE(quivra->ReadSample(sample));
  EXPECT_EQ(sample.screen_x, 1);
  EXPECT_EQ(sample.buttons, 9u);
  delete quivra;
  EXPECT_EQ(dlclose(library), 0);
  EXPECT_EQ(fake_tablet.info_calls, 0);
  wintab_service = saved_service;
}

}  // namespace
