// The About box of the main window.
#pragma once

class Prompts;

void ShowAbout(Prompts &prompts);
