// quarix_reference NOTES OUTPUT_FOLDER: writes the script reference of the
// built-in types into OUTPUT_FOLDER (made when missing), one Markdown page
// per class and an index, with the descriptions of the table NOTES. Pages
// of the folder that the reference no longer has are removed. Nothing is
// written while a page lacks its description: the errors name each.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "class_notes.h"
#include "reference_writer.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quarix_reference NOTES OUTPUT_FOLDER\n");
    return 2;
  }
  const char* notesPath = argv[1];
  const fs::path folder = argv[2];
  std::ifstream notesFile(notesPath, std::ios::binary);
  if (!notesFile) {
    std::fprintf(stderr, "quarix_reference: cannot read %s\n", notesPath);
    return 1;
  }
  const std::string notesText((std::istreambuf_iterator<char>(notesFile)), std::istreambuf_iterator<char>());
  std::vector<std::string> errors;
  const quarix::ClassNotes notes = quarix::readClassNotes(notesText, errors);
  quarix::ReferencePages pages = quarix::scriptReference(notes);
  errors.insert(errors.end(), pages.errors.begin(), pages.errors.end());
  if (!errors.empty()) {
    for (const std::string& error : errors) std::fprintf(stderr, "quarix_reference: %s: %s\n", notesPath, error.c_str());
    return 1;
  }
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) {
    std::fprintf(stderr, "quarix_reference: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
    return 1;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".md" && !pages.files.contains(path.filename().string())) fs::remove(path, failure);
  }
  for (const auto& [name, text] : pages.files) {
    const fs::path path = folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::fprintf(stderr, "quarix_reference: writing %s failed\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
