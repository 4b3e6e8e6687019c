// Writes the open-source notices document (a PDF) at build time from what is installed, so that it stays
// true: for each Debian package of a library the program links, its upstream name, version, the licences
// its copyright file names and its first copyright line, after the program's own licence.
//
//   player-notices <output.pdf> <program name> <package>...
//
// Machine-readable copyright files give their "Upstream-Name:", "Copyright:" and "License:" fields; for any
// other the file's first lines stand in. A package that is not installed fails the tool, so a stale list
// is noticed.

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPageWidth = 595;  // A4 in points
constexpr double kPageHeight = 842;
constexpr double kMargin = 56;

// Filled in two steps: main() sets the name and package from the argument and the version from the
// dpkg status, then readCopyright() supplies the rest. The name stays the package name unless an
// "Upstream-Name:" field replaces it. main() initialises this struct by position, so the order of
// the fields matters.
struct Notice {
  std::string name;
  std::string package;
  std::string version;
  std::vector<std::string> licences;
  std::string copyright;
};

// Package -> version of the installed packages, from dpkg's own status file.
std::map<std::string, std::string> installedVersions() {
  std::map<std::string, std::string> versions;
  std::ifstream status("/var/lib/dpkg/status");
  std::string line;
  std::string package;
  std::string version;
  bool installed = false;
  // Stores the stanza read so far and clears the state, so that a field missing from the next
  // stanza cannot inherit a value from this one. A name that occurs twice keeps the version of its
  // last installed stanza.
  auto finish = [&] {
    if (!package.empty() && installed) {
      versions[package] = version;
    }
    package.clear();
    version.clear();
    installed = false;
  };
  while (std::getline(status, line)) {
    if (line.empty()) {
      finish();
    } else if (line.rfind("Package: ", 0) == 0) {
      package = line.substr(9);
    } else if (line.rfind("Version: ", 0) == 0) {
      version = line.substr(9);
    } else if (line.rfind("Status: ", 0) == 0) {
      // The leading space matters: "install ok installed" matches, while "half-installed" and
      // "not-installed" do not, nor does "deinstall ok config-files", the state of a removed
      // package whose settings remain.
      installed = line.find(" installed") != std::string::npos;
    }
  }
  // The last stanza may end at the end of the file without a blank line. After a blank line this
  // call does nothing, as the package name is already empty.
  finish();
  return versions;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

void readCopyright(const std::string& package, Notice& notice) {
  std::ifstream in("/usr/share/doc/" + package + "/copyright");
  std::string line;
  std::vector<std::string> firstLines;
  bool machineReadable = false;
  // The "Files: *" paragraph holds the copyright of the work as a whole; other paragraphs' are for parts.
  bool wholeWork = false;
  std::string firstCopyright;
  while (std::getline(in, line)) {
    if (trimmed(line).empty()) {
      wholeWork = false;
    } else if (trimmed(line) == "Files: *") {
      wholeWork = true;
    }
    // Only the first non-blank line can mark the file as machine-readable, so this test has to
    // come before the block below, which fills firstLines.
    if (firstLines.empty() && line.rfind("Format:", 0) == 0) {
      machineReadable = true;
    }
    if (firstLines.size() < 3 && !trimmed(line).empty()) {
      firstLines.push_back(trimmed(line));
    }
    if (!machineReadable) {
      continue;
    }
    if (line.rfind("Upstream-Name:", 0) == 0) {
      notice.name = trimmed(line.substr(14));
    } else if (line.rfind("Copyright:", 0) == 0) {
      const std::string holder = trimmed(line.substr(10));
      if (wholeWork && notice.copyright.empty()) {
        notice.copyright = holder;
      } else if (firstCopyright.empty()) {
        firstCopyright = holder;
      }
    } else if (line.rfind("License:", 0) == 0) {
      const std::string licence = trimmed(line.substr(8));
      // Starting from "empty" drops blank licence fields along with repeats. Order of first
      // appearance is kept: MIT, GPL-2+, MIT is stored as MIT, GPL-2+.
      bool known = licence.empty();
      for (const auto& seen : notice.licences) {
        known = known || seen == licence;
      }
      if (!known) {
        notice.licences.push_back(licence);
      }
    }
  }
  if (notice.copyright.empty()) {
    notice.copyright = firstCopyright;
  }
  if (!machineReadable) {
    std::string text;
    for (const auto& first : firstLines) {
      text += (text.empty() ? "" : " ") + first;
    }
    notice.copyright = text;
  }
}

// Draws the paragraphs one below the other, starting a new page where one would not fit.
class PdfWriter {
 public:
  explicit PdfWriter(const std::string& path)
      : surface_(cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight)),
        cairo_(cairo_create(surface_)),
        layout_(pango_cairo_create_layout(cairo_)) {
    // Pango counts in 1/PANGO_SCALE of a point. The text column is 595 - 2 * 56 = 483 points wide.
    pango_layout_set_width(layout_, static_cast<int>((kPageWidth - 2 * kMargin) * PANGO_SCALE));
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  }
  ~PdfWriter() {
    g_object_unref(layout_);
    cairo_destroy(cairo_);
    // paragraph() ends a page only when the next one is needed, so the last page is still open
    // here; finishing the surface writes it out and completes the file.
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }

  void paragraph(const std::string& text, const char* font, double spaceAfter) {
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout_, description);
    // The layout keeps its own copy of the description, so it can be freed at once.
    pango_font_description_free(description);
    pango_layout_set_text(layout_, text.c_str(), -1);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout_, &width, &height);
    const double needed = static_cast<double>(height) / PANGO_SCALE;
    // Text may reach down to 842 - 56 = 786 points. At y_ = 770 a paragraph 30 high would end at
    // 800, so it moves to a new page at 56. The second condition keeps a paragraph taller than a
    // page from leaving an empty page before it; paragraphs are never split. The space after is
    // not part of the test.
    if (y_ + needed > kPageHeight - kMargin && y_ > kMargin) {
      cairo_show_page(cairo_);
      y_ = kMargin;
    }
    cairo_move_to(cairo_, kMargin, y_);
    pango_cairo_show_layout(cairo_, layout_);
    y_ += needed + spaceAfter;
  }

 private:
  // Members are initialised in this order, and the context needs the surface as the layout needs
  // the context, so the three must stay in sequence.
  cairo_surface_t* surface_;
  cairo_t* cairo_;
  PangoLayout* layout_;
  double y_ = kMargin;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <output.pdf> <program name> <package>...\n", argv[0]);
    return 2;
  }
  const std::string program = argv[2];
  const auto versions = installedVersions();
  std::vector<Notice> notices;
  for (int i = 3; i < argc; ++i) {
    Notice notice{argv[i], argv[i], "", {}, ""};
    const auto found = versions.find(notice.package);
    if (found == versions.end()) {
      std::fprintf(stderr, "%s: the package %s is not installed\n", argv[0], argv[i]);
      // All packages are checked before the PDF is opened, so a missing one leaves the output file
      // untouched.
      return 1;
    }
    notice.version = found->second;
    readCopyright(notice.package, notice);
    notices.push_back(std::move(notice));
  }

  {
    PdfWriter pdf(argv[1]);
    pdf.paragraph(program + ": open-source licences", "Sans Bold 16", 14);
    pdf.paragraph(
        program +
            " is free software: you can redistribute it and/or modify it under the terms of the GNU "
            "General Public License as published by the Free Software Foundation, either version 3 of "
            "the License, or (at your option) any later version (GPL-3.0-or-later). It is distributed "
            "WITHOUT ANY WARRANTY.",
        "Sans 10", 10);
    pdf.paragraph(
        "It links the libraries below, as Debian packages them. Each is listed with the licences its "
        "package's copyright file names; the full texts are in /usr/share/doc/<package>/copyright "
        "and /usr/share/common-licenses on a Debian system.",
        "Sans 10", 16);
    for (const auto& notice : notices) {
      std::ostringstream licences;
      for (std::size_t i = 0; i < notice.licences.size(); ++i) {
        licences << (i ? ", " : "") << notice.licences[i];
      }
      pdf.paragraph(notice.name + " (Debian package " + notice.package + " " + notice.version + ")",
                    "Sans Bold 10", 2);
      std::string details =
          "Licences: " + (licences.str().empty() ? std::string("see the copyright file") : licences.str());
      if (!notice.copyright.empty()) {
        details += "\nCopyright: " + notice.copyright;
      }
      pdf.paragraph(details, "Sans 9", 10);
    }
    if (!pdf.ok()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
      return 1;
    }
  }
  return 0;
}
