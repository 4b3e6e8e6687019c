#pragma once
// VynElfSymbolFile: the function symbols of an image's own symbol table (.symtab), which is not loaded into
// memory and which stripped images lack. Read from the file outside any signal handler, sorted by address
// and kept for the process's life, so the signal handler can name code that has no dynamic symbol (static
// and hidden functions) with a binary search and no allocation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VynElfSymbolFile {
 public:
  struct Symbol {
    std::uint64_t start = 0;  // relative to the load bias, as the file states it
    std::uint64_t size = 0;
    std::uint32_t name = 0;  // offset into names()
  };

  // The table of the file at path, read once per path for the process's life (null when the file cannot
  // be read or has no symbol table). Not signal-safe; the answer's memory is never released.
  static const VynElfSymbolFile* load(const std::string& path);
  // The table of the file at path when load has read it already; null otherwise. Reads nothing.
  static const VynElfSymbolFile* loaded(const std::string& path);

  // Reads a file's symbol table; empty when it has none.
  static VynElfSymbolFile read(const std::string& path);

  bool empty() const { return symbols_.empty(); }
  std::size_t count() const { return symbols_.size(); }
  // Signal-safe: the symbol whose range holds the address (relative to the load bias), the nearest one
  // starting at or below it when several do; null when none does.
  const Symbol* find(std::uint64_t relative) const;
  const char* nameOf(const Symbol& symbol) const { return names_.data() + symbol.name; }

 private:
  std::vector<Symbol> symbols_;  // sorted by start
  std::string names_;            // the string tables the names lie in, each name ended by a zero
};
