#pragma once

class QComboBox;

// The pickers' entries: system blue, bold, 16 px, following the applied colour scheme.
void applyPickerStyle(QComboBox *picker);
