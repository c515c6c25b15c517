/*
 * Gives the built-in class IO its script-side members by binding script names to native functions.
 * The registrar object ties declareIo to the name "IO" during static initialization. declareIo
 * then fills the type descriptor on the first request for a Declarations and answers later ones
 * from its cache.
 */
#include "objects/io/io_declarer.h"

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/native_binder.h"
#include "objects/io/io_natives.h"

namespace quarix {

namespace {

const DeclarerRegistrar ioRegistrar("IO", declareIo);

constexpr auto kDatetimeResult = as<kResult, kTypeDatetime>;

}  // namespace

TypeDescriptor* declareIo(Declarations& types) {
  // Static, so it remembers across calls; without the early return below, each request would run
  // all the bindings again on the same descriptor.
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* io = types.typeDescriptor(kClassIo);
  // Nothing is cached on this path, so a later call looks for the descriptor again.
  if (!io) return nullptr;
  // This code is known only at run time, so unlike kDatetimeResult it is a local value, handed to
  // each binding whose result is a map of strings.
  const TypeCode stringMap = types.mapTypeOf(kTypeString);
  NativeBinder bind(types, io);
  bind.constructor<&ioInit>();
  bind.destructor<&ioDestroy>();
  bind.method<&ioFileExists>("file_exists");
  bind.method<&ioFileDelete>("file_delete");
  bind.method<&ioFileCopy>("file_copy");
  bind.method<&ioFileRename>("file_rename");
  bind.method<&ioFileMd5>("file_md5");
  bind.method<&ioFileSize>("file_size");
  bind.method<&ioFileAtime>("file_atime", kDatetimeResult);
  bind.method<&ioFileCtime>("file_ctime", kDatetimeResult);
  bind.method<&ioFileMtime>("file_mtime", kDatetimeResult);
  bind.method<&ioIsDir>("is_dir");
  bind.method<&ioIsFile>("is_file");
  bind.method<&ioIsExecutable>("is_executable");
  bind.method<&ioIsReadable>("is_readable");
  bind.method<&ioIsWritable>("is_writable");
  // A second spelling of the same native, so a change to ioIsWritable shows under both names.
  bind.method<&ioIsWritable>("is_writeable");
  bind.method<&ioIsUrl>("is_url");
  bind.method<&ioFileCacheRemove>("file_cache_remove");
  bind.method<&ioMakeDirectory>("mkdir");
  bind.method<&ioMakeDirectory>("make_directory");
  bind.method<&ioRemoveDirectory>("rmdir");
  bind.method<&ioRemoveDirectory>("directory_delete");
  bind.method<&ioRemoveDirectory>("remove_directory");
  bind.method<&ioGetFiles>("get_files", returns(stringMap));
  bind.method<&ioGetDirectories>("get_directories", returns(stringMap));
  bind.method<&ioGetFilesFromLibrary>("get_files_from_library", returns(stringMap));
  bind.method<&ioGetDirectoriesFromLibrary>("get_directories_from_library", returns(stringMap));
  // The script name "open" is bound to two natives, here and again below. open_minimized shares
  // ioOpenWith and so runs the same function as this binding.
  bind.method<&ioOpenWith>("open");
  bind.method<&ioOpenWith>("open_minimized");
  bind.method<&ioOpen>("open");
  bind.method<&ioAllDrives>("all_drives", returns(stringMap));
  bind.method<&ioRemovableDrives>("removable_drives", returns(stringMap));
  bind.method<&ioCdromDrives>("cdrom_drives", returns(stringMap));
  bind.method<&ioDriveUnmount>("drive_unmount");
  bind.method<&ioEnumResourceTypes>("enum_resource_types", returns(stringMap));
  bind.method<&ioEnumResourceNames>("enum_resource_names", returns(stringMap));
  bind.method<&ioLoadResource>("load_resource");
  bind.method<&ioLoadUnicodeResource>("load_unicode_resource");
  bind.method<&ioLoadBinaryResource>("load_binary_resource");
  bind.method<&ioOpenDialog>("open_dialog");
  bind.method<&ioSaveAsDialog>("save_as_dialog");
  bind.method<&ioDefaultPrinter>("default_printer");
  bind.method<&ioEnumPrinters>("enum_printers", returns(stringMap));
  bind.method<&ioPrinterStatus>("printer_status");
  bind.method<&ioPrintString>("print_string");
  return cache.keep(types, io);
}

}  // namespace quarix
