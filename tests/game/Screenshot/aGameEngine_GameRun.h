#pragma once
// Running the game program this build makes, as a separate process, and
// reading the pictures it leaves: shared by the screenshot and replay tests.
#include <cstdint>
#include <string>
#include <vector>

// Runs the program (args[0]) with its output into `output` and its errors
// into `errors` ("" throws either away); its exit status, or -1. `env` holds
// "NAME=value" entries set for the program alone (over this process's own),
// so that several runs can go side by side each with its own save area.
int runProgram(std::vector<std::string> args, const std::string& output, const std::string& errors,
               const std::vector<std::string>& env = {});

// Reads a PNG file as 8-bit RGB rows; empty when it does not decode.
std::vector<std::uint8_t> readRgb(const std::string& file, unsigned& width, unsigned& height);

// FNV-1a, 64 bits: the hash a golden picture's RGB rows are stored by.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes);

// The whole text of a file ("" when it cannot be read).
std::string readText(const std::string& file);
