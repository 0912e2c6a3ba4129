// Written by Tools/FactoryPresets from its bank recipe; do not edit.
// The macro captions of the factory presets, by the SHA-256 of each file.
#include "State/Presets/PresetMacroRecovery.h"

namespace vornith::state
{
namespace
{
constexpr std::array<std::array<const char*, 4>, 0> releaseCaptions {};
constexpr std::array<ReleaseMacroIdentity, 0> releaseIdentities {};

constexpr std::array<FactoryMacroNames, 67> factoryNames {{
    { "94ba6b5b3fb1e8ce3940a0ddf73077fc590ff5833ae2f307003e042a469b185e", { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" } },
    { "2ac0122cf0815c881eb1686e0a9b59fd4a56d9b7085fab2af8a1bb49c4bee06d", { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" } },
    { "2225a59288226da95c65976b83b38213cc0adea47e14f86db00f02491b28be88", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "465be356944220e5fb360e76d846b65aa07ac520e86439514feb833dc752e1aa", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "13d8e13f2e40d8162fb97c989ea197672b31ab5ee30f92c15097c52a81bb2e4c", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "8ef3896f6bc3fc3a808eb1062ea40e2ea79ed23896da8f33a3026a8052f49216", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "45957bb4d26ae6f3722813309c885e0dc33eff1d1cdddf2bcec12c3304f514f2", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "bad1226b5403bdfbc6fefdc2cf733e0475188d67ccf72a2c406430c87f89b89f", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "fd311a5843c52ef70a062c2c61175cb5c3fc013ac94e8582d845507032f1391c", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "3a8bea27d1c278c991afd00cc7bf0917d73ada44686630e422f8332f66781fe9", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "d9faf840cfb9e0754e0e7da593770806595810ba6521d84ba7b254e72a9b6403", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "1a0ee331d64886f6a4447d45772a43080fe53afb84d6415249987931ff5b2828", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "4d3ad0e921f995c4f5e1205bf401e2ab631ae5811a61dcd7999a093769d51973", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "9c32f96978b548fb19cc4264eb80a09574e2dbca07da0671bea23d827f258388", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "9e5c5b13446bc74b2e951642e1de536e2389d1655c6358bc225c1072e99eb7e5", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "3a3d6c9a85f554ee99bdbb41f7ad59868cb2242a7751e3b5b67b0d2fa9c5b969", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "89b4fd9dc5bdc94fda7509a7c0764e8926ecdc17706d421e53041f808a87568d", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "e2783289217a9b38bded385d0a8d5a8e41028ed47ea7a09dc434aa2068a5f0ce", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
    { "d15a6f333950740ab9cc78e76d941aa170d6885d21a06a8743d67f3ce0372c83", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "fd236505176225924dec3c562b9c2c44e2d5986cc6c39d1cafa12e7f916c2577", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "e4639fdccfca760e0e86aa85b1dde3893903fc97882dbeec9ccbd32eb4a64388", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "29a966859b4fd5a607eb6bd50bd0f4e406f3542d57fb9171df2763fe294f7faa", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "0a7b7394dbd2c00700600c0daacb6371f719e8820075b231107e89dfd9e8d943", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "393059da12aac011bd7243c61417a3138a69f012a59b6ec783cf7b1215cd1c5c", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "6e0e0c80e10363c58dd46c64fad4fc2412636b80f4dd8da160295d4b2c2b7e1e", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "d1b90a12f39f38b3c1e064d7bf5c99d21db21d365cd2b4d5965103c3bbb48285", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "7688605a99512ace6e43860fa176a62b3609c9aa2784a3380ce43105eb9b9ee5", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "65f9917bc504487cc4e4f0eae247198f6468796c8c4cb3a5e811f9693d912af0", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "9379e834093b63e1ffbc5256a584ab666c6164296ef18ed1b11f07abeefb5e8b", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "1a32cef5941b9f5d63b965db29d4963602a06b09b0ad7effd2ed140ac3bdf169", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "5d5f1882a2c4bc82e873b94d04a03c8a24dd1bb9ac5cb51b0039e8731e53febc", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "161949e6cee44d5e1f4ba17cf3cf7e304764d9b6e1f9f68833b259021b029607", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "fabd91d88842f10fe4bc5ea6d79b357641076bd8f131c675ebd8fa44446545aa", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "0b7a9d9b55cdf84d4ed6078f2339481529a2cab16fecbde8fde7d19277223cae", { "TONE", "DECAY", "ECHO", "SPACE" } },
    { "8a07ae55506bbc699b92b37300363617364fd4756a0a6014b480233855b73333", { "TONE", "BELL", "DRIVE", "ROOM" } },
    { "16b64e4a4efc6b3010cdb0c78cf08c1dd11bb77244ed1c29d42819066bd41806", { "TONE", "BELL", "DRIVE", "ROOM" } },
    { "6f67d114f38ceb44e07267bc14d5a67430e2797de76e3ae98e9368f3bec2e985", { "TONE", "BELL", "DRIVE", "ROOM" } },
    { "d6cb455077625184671cf2ae705f438a118e43c5d32bc8aa544666e44f01bf0d", { "TONE", "BELL", "DRIVE", "ROOM" } },
    { "7b13586acc94d815ec36829d3122b3481c5b8a4b70e8a3a3afe1b1c66ed20648", { "TONE", "BELL", "DRIVE", "ROOM" } },
    { "084e35dc7f0d16d6c038acf9215105ba9ef4dcfc2d2a3ee281b87f274093c9e8", { "TONE", "BELL", "DRIVE", "ROOM" } },
    { "7c0de14051c4c4802563f95242d3d9276d1f2e714c7b00ae73c4385b59435e75", { "TONE", "BELL", "DRIVE", "ROOM" } },
    { "23f49d2c3ea174eb6c5adf0900510788ac9f4acf59c92b030f2f5b967c1545b1", { "CUTOFF", "RES", "ECHO", "GATE" } },
    { "7be02f3ccd82372942c03881b51af1aa2444f0ba755d9f16aacdf14b0b4391fe", { "CUTOFF", "RES", "ECHO", "GATE" } },
    { "21fc1f4a2f44ac715b4928b5e09accc18a6274092a4e1fd9c0af8823ff884198", { "CUTOFF", "RES", "ECHO", "GATE" } },
    { "c80493ece3b64f6565f46a5b4169777ea70f1c9331a796e5bad3b86b0c651301", { "CUTOFF", "RES", "ECHO", "GATE" } },
    { "f2e569c43ee1ea2624ae942e9d00ac4ae704903c8c0e97fe91ae2103777433ec", { "CUTOFF", "RES", "ECHO", "GATE" } },
    { "6d81f050d023dc3d78551dad662d2e6e0727987b2a5dbfb5e9e92eff50381b20", { "CUTOFF", "RES", "ECHO", "GATE" } },
    { "b85094045715643bbcb7b34be71efc7314a32f91367ad218f5f1836705908539", { "CUTOFF", "RES", "ECHO", "GATE" } },
    { "bca6cb8fbebbd6e14f731dd719d5577fb0ff9ac074b2d34bf268a56f6bd8930d", { "SWEEP", "CHAOS", "ECHO", "SPACE" } },
    { "7a098ffaca84ed55e466f11595e87e8a6be642e9d0b6d5c436c78ea7f4ddba99", { "SWEEP", "CHAOS", "ECHO", "SPACE" } },
    { "c4916f7ba7b8f08e52ebf10b7528e467db0288c7314734fd20c5ffbabd6802e1", { "SWEEP", "CHAOS", "ECHO", "SPACE" } },
    { "29ad0f014f121a6d2880ae88078505ff4869960a52610d0c46baf7d74105ec95", { "SWEEP", "CHAOS", "ECHO", "SPACE" } },
    { "a09b42794390b743ce4e3c9479d40e73eacea8dea7eaa7dee66218892014d86f", { "SWEEP", "CHAOS", "ECHO", "SPACE" } },
    { "ddd6a47e26135c93233e8db5c83161e03ae853dcde4d57d7af5b9a23dfe927bc", { "SWEEP", "CHAOS", "ECHO", "SPACE" } },
    { "f8c108c4ff7901402066ce9b63fa4bf0aaf8f116f08dbb0c3d65c3e3439aa335", { "SWEEP", "CHAOS", "ECHO", "SPACE" } },
    { "cccf5bcf56844aa5ffe8888ed27c559de3000da613114e0274c73f3a81acf25d", { "HAMMER", "BODY", "DETUNE", "ROOM" } },
    { "86163852dfabacdbd17ba594ea9db0179b49adc29d0187ff59cad4f7b4872e9c", { "HAMMER", "BODY", "DETUNE", "ROOM" } },
    { "28cb0156dc3abe30dc91876bd4b4153adf1eaa832d9a0f552f0b743df2d6cd01", { "HAMMER", "BODY", "DETUNE", "ROOM" } },
    { "bdbf01e54d1db1967cff137243af07a9627d9f550804effff9c1cc2a362edfb8", { "HAMMER", "BODY", "DETUNE", "ROOM" } },
    { "0bc57fc3ebb5dbbf48a716aac2195410441d5db8fee78f60ed895c50182f6d3e", { "HAMMER", "BODY", "DETUNE", "ROOM" } },
    { "096ee046c2d4587f8a2eaeacff9a8c3306f9fd900fe2b9b37b0e12923ffb9f51", { "TONE", "MOTION", "ECHO", "SPACE" } },
    { "d1e6da27895864292ab670da36b4b01da8b01b53f594cb9c304bb7c6753c3d8c", { "TONE", "MOTION", "ECHO", "SPACE" } },
    { "e51b0a9ab2e7cac586d581837c4081e2f91b420239209a1f11116520b8862b96", { "TONE", "MOTION", "ECHO", "SPACE" } },
    { "d38a1f13d2f84244188de193337f5a1176aa3b4325aae20ba8269b31544da496", { "TONE", "MOTION", "ECHO", "SPACE" } },
    { "015a1d2900b90f445d97bec636b296432617cb80417410fcff2b0ac9a288792c", { "CUTOFF", "PUNCH", "GLIDE", "DRIVE" } },
    { "ae2ae96747646855489dd7dc72a7f029b2c8f14c936100142eaec2d6ec3206dd", { "BRIGHT", "MOTION", "WIDTH", "SPACE" } },
    { "74e57cf2a237344f50ad4b24247ff8a30b89763412b1d8fe487336ebc6b20250", { "BRIGHT", "VIBRATO", "GLIDE", "SPACE" } },
}};
} // namespace

const MacroCaptionTables& builtInMacroCaptionTables()
{
    static const MacroCaptionTables tables { releaseCaptions, releaseIdentities, factoryNames };
    return tables;
}
} // namespace vornith::state
