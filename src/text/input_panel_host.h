#pragma once
// What an editable text owns for typing beyond its layer's key events: a
// host window for input methods, which takes the keyboard focus while the
// object has its layer's focus (input methods compose into it, and the
// characters they give come to the object's layer as on_key_press), and the
// settings of an on-screen input panel. This system has no such panel: the
// object says so once when made, its panel settings answer -1, and it
// edits and draws its caret all the same.

#include <cstdint>

#include "text/text_records.h"

namespace quarix {

// "C1" of text_editable_2d.
void createInputPanelHost(TextEditable2dRecord* object);
// "D1": the host window, then what the static text owns.
void destroyTextEditable(TextEditable2dRecord* object);
// "sF" and "cF": the layer moved its focus to, or away from, the object.
void textSetFocus(TextEditable2dRecord* object);
void textClearFocus(TextEditable2dRecord* object);

// The panel settings: 0 when applied, -1 without a panel.
int32_t applyTipVisible(TextEditable2dRecord* object);
int32_t applyTipDefaultMode(TextEditable2dRecord* object);
int32_t applyTipPosition(TextEditable2dRecord* object);
// Their change routines.
void textOnSetTipVisible(TextEditable2dRecord* object);
void textOnSetTipDefaultMode(TextEditable2dRecord* object);
void textOnSetTipPosition(TextEditable2dRecord* object);

// Where the host window goes when the object gains the focus: tip_position
// when it is not (0, 0), else just below the object's box.
void inputHostPosition(const TextEditable2dRecord* object, int32_t* x, int32_t* y);

}  // namespace quarix
