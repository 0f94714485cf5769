// A fresh headless PC and screen library for each test, with helpers that read
// screen memory back as characters and attributes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"
#include "textui/screen.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_headless_reset();
    pc_headless_throw_at_script_end(true);
    screen_reset_for_test();
  }

  // The characters of count cells from (column, row), as bytes.
  static std::string text_at(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(screen_memory()[(row * 80 + column + i) * 2]);
    return text;
  }
  static std::string row_text(int row) { return text_at(0, row, 80); }
  static uint8_t attribute_at(int column, int row) { return screen_memory()[(row * 80 + column) * 2 + 1]; }
  static uint8_t char_at(int column, int row) { return screen_memory()[(row * 80 + column) * 2]; }

  // Fills the whole screen with one character and attribute.
  static void fill_screen(char character, uint8_t attribute) {
    for (int cell = 0; cell < 2000; ++cell) {
      screen_memory()[cell * 2] = static_cast<uint8_t>(character);
      screen_memory()[cell * 2 + 1] = attribute;
    }
  }
};
