// A chart drawn in the colours of the desktop's theme: its background, texts, axes and grid
// follow the palette, so that a dark theme gets a dark chart with light text. The series keep
// their own hues, at a contrast with the background that a graphic needs.
#pragma once

class QChart;
class QPalette;

void ApplyPalette(QChart &chart, const QPalette &palette);
