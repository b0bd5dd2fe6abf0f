#pragma once

#include <QString>

class QLineEdit;

// How wide a line edit must be to show its widest text whole.
namespace widgetkit
{
// The width that shows every dotted address of 15 characters whole
// ("255.255.255.255" and the like, in the field's own font) with the
// field's frame, margins and the cursor after the last digit, as the field's
// style draws them; never less than `least`.
int addressFieldWidth(const QLineEdit *edit, int least = 0);

// The width of a field sized by a sample of its widest text: the sample in
// the field's font plus `room` pixels for the frame and inner margins.
int sampleFieldWidth(const QLineEdit *edit, const QString &sample, int room);
} // namespace widgetkit
