// The resource library's own object file; the compiled resources ride along
// with it into every program that links the library.
namespace TessaroResources {
int anchor = 0;
}
