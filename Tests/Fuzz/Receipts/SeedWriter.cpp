// Writes the seed corpora of the receipt fuzz targets at build time: the
// receipt of the shared package as it was installed, and a few shapes a
// damaged or hostile one takes.
//   quarmelo_receipt_fuzz_seeds FOLDER   fills FOLDER/install-json

#include "ReceiptFuzzPackage.h"

#include <iostream>

namespace
{
void writeSeed (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    folder.createDirectory();
    folder.getChildFile (name).replaceWithText (text, false, false, nullptr);
}

/** The sound receipt with one key's value replaced by raw JSON text. */
juce::String withValue (const juce::String& key, const juce::String& json)
{
    auto receipt = juce::JSON::parse (quarmelo::fuzz::ReceiptFuzzPackage::receiptText());
    receipt.getDynamicObject()->setProperty (key, juce::JSON::parse (json));
    return juce::JSON::toString (receipt);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quarmelo_receipt_fuzz_seeds CORPUS_FOLDER" << std::endl;
        return 2;
    }

    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto receipts = corpus.getChildFile ("install-json");
    const auto sound = quarmelo::fuzz::ReceiptFuzzPackage::receiptText();

    writeSeed (receipts, "installed", sound);
    writeSeed (receipts, "version-2", withValue ("version", "2"));
    writeSeed (receipts, "item-escapes",
               withValue ("items", "[{\"kind\": 4, \"id\": \"kick\", \"name\": \"Kick\", \"path\": \"../../x.wav\","
                                   " \"sha256\": \"" + juce::String::repeatedString ("a", 64) + "\", \"bytes\": 1}]"));
    writeSeed (receipts, "item-kind-3",
               withValue ("items", "[{\"kind\": 3, \"id\": \"kick\", \"name\": \"Kick\", \"path\": \"items/1.wav\"}]"));
    writeSeed (receipts, "nested", juce::String::repeatedString ("[", 200));
    writeSeed (receipts, "not-an-object", "\"QUARMELO installed content\"");
    return 0;
}
