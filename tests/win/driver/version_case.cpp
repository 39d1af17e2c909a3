// The program file's resources, read as Windows reads them: the version
// record through GetFileVersionInfo, the icon and the manifest as resources.
#include <windows.h>

#include <string>
#include <vector>

#include "cases.h"
#include "text.h"

namespace driver {

namespace {

// The name becomes the last part of the query key; the value must match exactly, so "" demands a
// string that is present but empty.
struct StringField {
  const char* name;
  const char* value;
};

// Every standard text of the version record; only the two versions are set.
constexpr StringField kStrings[] = {
    {"CompanyName", ""},      {"FileDescription", ""}, {"FileVersion", "1.0.0.7"},
    {"InternalName", ""},     {"LegalCopyright", ""},  {"LegalTrademarks", ""},
    {"OriginalFilename", ""}, {"ProductName", ""},     {"ProductVersion", "0.0.0.0"},
    {"Comments", ""},
};

// Reads the whole record into one buffer and queries its parts. The pointers VerQueryValueW hands
// back point into that buffer, so it must outlive them and keep its size.
void CheckVersionRecord(const std::string& program, Checks& checks) {
  const std::wstring path = Wide(program);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  checks.Require(size > 0, "the program file has a version record");
  std::vector<char> record(size);
  checks.Require(GetFileVersionInfoW(path.c_str(), 0, size, record.data()) != FALSE,
                 "GetFileVersionInfo reads it");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  checks.Require(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
                     fixed != nullptr,
                 "fixed part present");
  // Each half packs two 16-bit numbers, the more significant in the high word: MAKELONG(0, 1) is
  // 0x00010000 for 1.0, and MAKELONG(7, 0) is 0x00000007 for 0.7.
  checks.Check(fixed->dwFileVersionMS == MAKELONG(0, 1) && fixed->dwFileVersionLS == MAKELONG(7, 0),
               "file version 1.0.0.7");
  checks.Check(fixed->dwProductVersionMS == 0 && fixed->dwProductVersionLS == 0,
               "product version 0.0.0.0");
  checks.Check(fixed->dwFileOS == VOS_NT_WINDOWS32, "target system 32-bit Windows NT");
  checks.Check(fixed->dwFileType == VFT_APP, "file type application");

  WORD* translation = nullptr;
  // Four bytes are a single pair of language and code page. The length is tested before the pair
  // is read, so a failed query or a shorter value is not dereferenced.
  checks.Check(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                              reinterpret_cast<void**>(&translation), &length) &&
                   length == 4 && translation[0] == 0x0409 && translation[1] == 1252,
               "translation 0409, code page 1252");

  for (const StringField& field : kStrings) {
    // The table's name is the language and code page in hex: 0409, then 04E4, which is 1252. It
    // has to agree with the translation pair checked above.
    const std::wstring key = L"\\StringFileInfo\\040904E4\\" + Wide(field.name);
    wchar_t* value = nullptr;
    const bool present = VerQueryValueW(record.data(), key.c_str(),
                                        reinterpret_cast<void**>(&value), &length) != FALSE;
    checks.Check(present, std::string(field.name) + " present");
    // A missing string is reported once, without a second failure about its value.
    if (!present) continue;
    // The length counts the terminating null, which would make the comparison below fail, so
    // trailing nulls are stripped first.
    std::wstring wide = value != nullptr ? std::wstring(value, length) : std::wstring();
    while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
    const std::string text = Utf8(wide);
    checks.Check(text == field.value, std::string(field.name) + " is " + Visible(field.value) +
                                          ", got " + Visible(text));
  }
}

// The module is loaded as data only: nothing of it runs.
struct DataModule {
  HMODULE module;
  // A failed load leaves the handle null; the caller tests it before asking for resources, and the
  // destructor then has nothing to free.
  explicit DataModule(const std::wstring& path)
      : module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~DataModule() {
    if (module != nullptr) FreeLibrary(module);
  }
  // Returns a copy of the resource's bytes, so the result does not depend on the module staying
  // loaded. A resource that is not found gives an empty string.
  std::string Resource(const wchar_t* name, const wchar_t* type) const {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(module, found));
  }
};

#pragma pack(push, 2)
// The group resource starts with this 6-byte header, followed by one entry per image.
struct IconGroupHeader {
  WORD reserved, type, count;
};
// Packing to 2 keeps this at the 14 bytes stored in the file: 4 + 4 + 4 + 2. With default
// alignment it would be padded to 16, and the size check on the group would no longer fit.
struct IconGroupEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

void CheckIconAndManifest(const std::string& program, Checks& checks) {
  const DataModule file(Wide(program));
  checks.Require(file.module != nullptr, "the program file loads as data");

  const std::string group = file.Resource(L"MAINICON", RT_GROUP_ICON);
  // One image makes 6 + 14 = 20 bytes; a second would make 34.
  checks.Check(group.size() == sizeof(IconGroupHeader) + sizeof(IconGroupEntry),
               "MAINICON holds exactly one image");
  if (group.size() >= sizeof(IconGroupHeader) + sizeof(IconGroupEntry)) {
    // The offset 6 is the size of IconGroupHeader; the length test above keeps the read of this
    // first entry inside the string.
    const auto* entry = reinterpret_cast<const IconGroupEntry*>(group.data() + 6);
    checks.Check(entry->width == 32 && entry->height == 32 && entry->bit_count == 32,
                 "MAINICON is 32 x 32 at 32 bits per pixel");
  }

  // Windows looks for an executable's own manifest under id 1.
  const std::string manifest = file.Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  checks.Require(!manifest.empty(), "manifest resource 1");
  // Each attribute is sought as a plain substring, so order and spacing between attributes do not
  // matter, but the quotes and the spelling within one do.
  for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                           "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"",
                           "language=\"*\"", "level=\"asInvoker\"", "uiAccess=\"false\""}) {
    checks.Check(manifest.find(part) != std::string::npos, std::string("manifest has ") + part);
  }
}

}  // namespace

// If the first check throws CaseAborted, the second does not run; RunCase catches the exception.
void VersionCase(const CaseArguments& arguments, Checks& checks) {
  CheckVersionRecord(arguments.program, checks);
  CheckIconAndManifest(arguments.program, checks);
}

}  // namespace driver
