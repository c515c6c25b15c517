// The script runtime library is built from the files of this folder; this
// unit only gives the library a home while the class families arrive.
namespace quarix::objects {
int libraryPresent() { return 1; }
}  // namespace quarix::objects
