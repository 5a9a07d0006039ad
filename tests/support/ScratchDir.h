#ifndef SCRATCHDIR_H
#define SCRATCHDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A fresh directory under the system temporary directory (or under base),
// removed with all its content when the object goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "quorvel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Path of a file in the directory.
    std::string File(const std::string& name) const { return (path / name).string(); }

    // Writes content to the named file, replacing it; returns its path.
    std::string Write(const std::string& name, const std::string& content) const {
        std::ofstream out(File(name), std::ios::binary);
        out << content;
        return File(name);
    }

    // Whole content of the named file.
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

#endif
