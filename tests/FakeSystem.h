#pragma once
// A made-up system for the tests of what the program reads of it: /proc and
// the control groups' file systems in a folder of its own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class FakeSystem {
public:
    explicit FakeSystem(const std::string& name)
        : root_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(root_);
    }
    ~FakeSystem() { std::filesystem::remove_all(root_); }
    void Put(const std::string& file, const std::string& text) const {
        const auto path = root_ / file.substr(1);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::string Proc() const { return (root_ / "proc").string(); }
    std::string Root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};
