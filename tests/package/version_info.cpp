// version_info FILE: what Windows reads from a program's version resource, one "name=value"
// line each in UTF-8, and the ANSI code page it runs under: the numeric versions, the language
// and code page of the texts, and each text of that language.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Texts are printed in this order, whatever their order in the resource.
const wchar_t* const TextNames[] = {L"CompanyName",    L"FileDescription",  L"FileVersion",
                                    L"InternalName",   L"LegalCopyright",   L"OriginalFilename",
                                    L"ProductName",    L"ProductVersion"};

// The first call only measures and the second converts into a buffer of that size. The length is
// passed explicitly, so no terminator is converted or counted.
std::string Utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// WriteFile goes round the C runtime's text mode, which would turn \n into \r\n, and its code page
// handling, so the UTF-8 bytes arrive as they are.
void Say(const std::wstring& name, const std::wstring& value) {
  std::string line = Utf8(name + L"=" + value + L"\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()),
            &written, nullptr);
}

std::wstring Version(DWORD high, DWORD low) {
  return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." +
         std::to_wstring(HIWORD(low)) + L"." + std::to_wstring(LOWORD(low));
}

// Room for four digits and the terminator, which is enough for the 16-bit values passed in.
std::wstring Hex4(unsigned value) {
  wchar_t text[5];
  swprintf(text, 5, L"%04x", value);
  return text;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  // The count includes the program's own name. Wrong usage exits with 2, a file without the needed
  // version data with 1.
  if (args == nullptr || count != 2) {
    std::fputs("usage: version_info FILE\n", stderr);
    return 2;
  }
  // Comes before the file is touched, so it is printed even when the file has no version resource.
  Say(L"ansi-code-page", std::to_wstring(GetACP()));
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(args[1], &ignored);
  std::vector<unsigned char> info(size);
  if (size == 0 || !GetFileVersionInfoW(args[1], 0, size, info.data())) {
    std::fprintf(stderr, "no version resource (error %lu)\n", GetLastError());
    return 1;
  }
  // VerQueryValueW sets this to a place inside info, so info must outlive every use of it.
  void* found = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info.data(), L"\\", &found, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    Say(L"fixed-file-version", Version(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
    Say(L"fixed-product-version", Version(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  }
  // Here the length is in bytes, and one language and code page pair takes 4. Only the first pair
  // is used.
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &found, &length) ||
      length < 4) {
    std::fputs("no translation in the version resource\n", stderr);
    return 1;
  }
  const WORD* translation = static_cast<const WORD*>(found);
  // The pair names the block that holds the texts: language 0x0409 with code page 1200 (0x04b0)
  // gives "040904b0".
  std::wstring block = Hex4(translation[0]) + Hex4(translation[1]);
  Say(L"translation", block);
  for (const wchar_t* name : TextNames) {
    std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + name;
    // For a text the length counts characters. A name that is absent or empty is skipped without
    // an error.
    if (VerQueryValueW(info.data(), path.c_str(), &found, &length) && length > 0) {
      const auto* text = static_cast<const wchar_t*>(found);
      // The counted length can include the terminator, so the text is cut at the first null within
      // it.
      Say(name, std::wstring(text, wcsnlen(text, length)));
    }
  }
  return 0;
}
