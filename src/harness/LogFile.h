#pragma once

#include <fstream>
#include <string>

// Log lines into a file (the record folder's log.txt) as they are written, for as long as it
// lives.
class LogFile {
  public:
    explicit LogFile(const std::string& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool ok() const { return out_.good(); }

  private:
    std::ofstream out_;
    int id_;
};
