#pragma once

class TAppForms;
class TAppState;
class TCommandTable;
class TCubeService;

// Puts the custom cubes into the program: the list, its SQL viewer, the
// parameter dialog and the designer as forms of the main window, their
// windows, and the four menu commands that open the list.
void InstallCustomCubes(TAppState &state, TAppForms &forms, TCubeService &cubes, TCommandTable &commands);
