/*
 * Lays out sixteen saved registers as four lines of text under a heading that names the thread.
 * The formatting is done in the caller's buffer; the record variant runs the same code over a
 * string it allocates, so it is not for signal context.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynRegisterDataCollector.h"

#include <string>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"

namespace {

// "%6s: %#018qx " for four registers, the last without the trailing space and with a line break.
void fourRegisters(VynCrashText& text, const char* const (&names)[4], const std::uint64_t (&values)[4]) {
  for (int i = 0; i < 4; ++i) {
    // Eighteen characters hold "0x" and all 16 digits of a 64-bit value: 0x10 prints as
    // 0x0000000000000010.
    text.addRight(names[i], 6).add(": ").addHexZeroPadded(values[i], 18).add(i < 3 ? " " : "\n");
  }
}

}  // namespace

void VynRegisterDataCollector::writeRegisterText(VynCrashText& text,
                                                 std::uint32_t threadIndex,
                                                 const VynCrashCapture::Registers& r) {
  text.add("\nThread ").addUnsigned(threadIndex).add(" crashed with X86_64 Thread State:\n");
  fourRegisters(text, {"rax", "rbx", "rcx", "rdx"}, {r.rax, r.rbx, r.rcx, r.rdx});
  fourRegisters(text, {"rsi", "rdi", "rbp", "rsp"}, {r.rsi, r.rdi, r.rbp, r.rsp});
  // These two lines spell out their own padding: r12 has four spaces before it and r13 five, where
  // fourRegisters would give three.
  text.add("    r8: ").addHexZeroPadded(r.r8, 18).add("     r9: ").addHexZeroPadded(r.r9, 18);
  text.add("    r10: ").addHexZeroPadded(r.r10, 18).add("    r11: ").addHexZeroPadded(r.r11, 18).add("\n");
  text.add("    r12: ").addHexZeroPadded(r.r12, 18).add("     r13: ").addHexZeroPadded(r.r13, 18);
  text.add("    r14: ").addHexZeroPadded(r.r14, 18).add("    r15: ").addHexZeroPadded(r.r15, 18).add("\n");
  fourRegisters(text, {"rflags", "cs", "fs", "gs"}, {r.rflags, r.cs, r.fs, r.gs});
}

void VynRegisterDataCollector::collectAllRegisterInfos(std::uint32_t threadIndex,
                                                       const VynCrashCapture::Registers& registers,
                                                       VynCrashData& record) {
  // The whole text needs roughly 500 characters, so it fits uncut.
  std::string buffer(2048, '\0');
  VynCrashText text(buffer.data(), buffer.size());
  writeRegisterText(text, threadIndex, registers);
  // The view covers only the written part, which leaves the buffer's remaining zero bytes out of
  // the record.
  record.registerDatas = std::string(text.view());
}
