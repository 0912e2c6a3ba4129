// Stands in for the generated tour pictures while none are made: every name
// gives null and a count of 0, which the tour shows as its dark ground with
// the card and the highlights.

namespace QuarmeloTourImages::files
{
const char* getNamedResource (const char*, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    return nullptr;
}
} // namespace QuarmeloTourImages::files
