#pragma once
// Registers the report objects of the program with the report layer: the
// cross-tab, its cell memo, the report cube and their designer facts, editors
// and texts. Once for each owner of the process objects, however often it is
// called; the program, the tools and the tests call it at start.

void tvxpRegisterReportObjects();
