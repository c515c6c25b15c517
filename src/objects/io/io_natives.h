#pragma once
// The IO class: files, directories and listings, the shell's "open", drives.
// Every native takes the process's one IO record first and never uses it.

#include <cstdint>

#include "objects/core/map_support.h"
#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

struct IoRecord {
  ObjectHeaderLayout header;
};

void ioInit(IoRecord* record);     // "C1": the header
void ioDestroy(IoRecord* record);  // "D1": nothing

// Files.
bool ioFileExists(IoRecord*, ScriptString* name);
bool ioFileDelete(IoRecord*, ScriptString* name);
bool ioFileCopy(IoRecord*, ScriptString* source, ScriptString* destination);
bool ioFileRename(IoRecord*, ScriptString* oldName, ScriptString* newName);
ScriptString* ioFileMd5(IoRecord*, ScriptString* name);
int64_t ioFileSize(IoRecord*, ScriptString* name);
int64_t ioFileAtime(IoRecord*, ScriptString* name);
int64_t ioFileCtime(IoRecord*, ScriptString* name);
int64_t ioFileMtime(IoRecord*, ScriptString* name);
bool ioIsDir(IoRecord*, ScriptString* name);
bool ioIsFile(IoRecord*, ScriptString* name);
bool ioIsExecutable(IoRecord*, ScriptString* name);
bool ioIsReadable(IoRecord*, ScriptString* name);
bool ioIsWritable(IoRecord*, ScriptString* name);
bool ioIsUrl(IoRecord*, ScriptString* name);
void ioFileCacheRemove(IoRecord*, ScriptString* name);

// Directories and listings.
bool ioMakeDirectory(IoRecord*, ScriptString* path);
bool ioRemoveDirectory(IoRecord*, ScriptString* path);
MapHandle* ioGetFiles(IoRecord*, ScriptString* pattern);
MapHandle* ioGetDirectories(IoRecord*, ScriptString* pattern);
MapHandle* ioGetFilesFromLibrary(IoRecord*, ScriptString* library);
MapHandle* ioGetDirectoriesFromLibrary(IoRecord*, ScriptString* library);

// The shell.
int32_t ioOpen(IoRecord*, ScriptString* file);
int32_t ioOpenWith(IoRecord*, ScriptString* file, ScriptString* parameters);

// Drives.
MapHandle* ioAllDrives(IoRecord*);
MapHandle* ioRemovableDrives(IoRecord*);
MapHandle* ioCdromDrives(IoRecord*);
int32_t ioDriveUnmount(IoRecord*, ScriptString* drive);

// Resources of other modules ("#16" names the integer id 16).
MapHandle* ioEnumResourceTypes(IoRecord*, ScriptString* module);
MapHandle* ioEnumResourceNames(IoRecord*, ScriptString* module, ScriptString* type);
ScriptString* ioLoadResource(IoRecord*, ScriptString* module, ScriptString* type, ScriptString* name);
ScriptString* ioLoadUnicodeResource(IoRecord*, ScriptString* module, ScriptString* type, ScriptString* name);
ScriptString* ioLoadBinaryResource(IoRecord*, ScriptString* module, ScriptString* type, ScriptString* name);

// Dialogs: the chosen path, or null (cancelled, or no dialog possible).
ScriptString* ioOpenDialog(IoRecord*, ScriptString* title, ScriptString* initialFile, ScriptString* filter);
ScriptString* ioSaveAsDialog(IoRecord*, ScriptString* title, ScriptString* initialFile, ScriptString* filter);

// Printers.
ScriptString* ioDefaultPrinter(IoRecord*);
MapHandle* ioEnumPrinters(IoRecord*);
ScriptString* ioPrinterStatus(IoRecord*, ScriptString* printer);
bool ioPrintString(IoRecord*, ScriptString* printer, ScriptString* text);

}  // namespace quarix
