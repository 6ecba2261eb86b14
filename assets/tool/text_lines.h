#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace assets {

// Source text split into lines (CR and trailing blanks removed), numbered from 1
// for messages.
std::vector<std::string> splitLines(std::string_view text);

// Blank-separated words of a line; a word in double quotes may hold blanks.
std::vector<std::string> splitWords(std::string_view line);

bool isCommentOrBlank(std::string_view line);

std::string readTextFile(const std::string& path);

}  // namespace assets
