/*
 * Builds the core's records in memory for the tests and runs single encoded instructions through
 * the core. Each add method creates a record, appends it to its list and calls linkAll. Registers
 * and kernels also get a float array kept in arrays_. linkAll hands the core fresh pointer lists
 * for every kind, so a returned index is the record's position in its list. run encodes one
 * instruction with encode and passes the bytes to Simulate. SetUp links the empty lists and
 * connects io before Reset, and TearDown unlinks everything before the owned records are
 * destroyed.
 */
#include "CoreFixture.h"

namespace refcore_test {

std::vector<uint8_t> encode(const char* name, const std::vector<CoreOperand>& operands, int32_t address)
{
    CoreInstruction instruction = {};
    instruction.address = address;
    instruction.line = 0;
    instruction.file = "test.ovs";
    instruction.name = name;
    int position = 0;
    for (const CoreOperand& operand : operands) {
        // Operands past CORE_OPERAND_COUNT are dropped, and unused slots stay zero from the
        // value-initialisation above.
        if (position == CORE_OPERAND_COUNT)
            break;
        instruction.operands[position++] = operand;
    }

    // Prefilled with 0xCD so bytes the encoder leaves untouched stand out. The buffer is then
    // trimmed to one stride.
    std::vector<uint8_t> buffer(CORE_ENCODE_BUFFER_SIZE, 0xCD);
    // Starts at -1 so the check below fails if CreateSoftwareICW never writes a length.
    int32_t length = -1;
    CreateSoftwareICW(buffer.data(), &length, &instruction);
    EXPECT_EQ(length, GetSoftICWStride());
    buffer.resize(static_cast<std::size_t>(GetSoftICWStride()));
    return buffer;
}

void CoreFixture::SetUp()
{
    linkAll();
    LinkModules(nullptr, 0);
    ConnectIO(&io);
    // -1 turns the stopper off, as RefcoreFlow shows.
    SetPCStopper(-1);
    Reset();
}

void CoreFixture::TearDown()
{
    // Leave nothing linked that this fixture is about to free.
    LinkRegisters(nullptr, 0);
    LinkVariables(nullptr, 0);
    LinkKernels(nullptr, 0);
    LinkStrings(nullptr, 0);
    LinkModules(nullptr, 0);
    ConnectIO(nullptr);
    // Cleared explicitly because the stopper survives Reset.
    SetPCStopper(-1);
    Reset();
}

// Storage size is given apart from width and height, so a kernel can get storage that differs from
// its size. Zero elements give a null data pointer. The unique_ptr keeps the CoreArray at a fixed
// address while arrays_ grows.
CoreFixture::OwnedArray* CoreFixture::newArray(uint32_t width, uint32_t height, uint32_t storageElements)
{
    auto owned = std::make_unique<OwnedArray>();
    owned->storage.assign(storageElements, 0.0f);
    owned->array.data = owned->storage.empty() ? nullptr : owned->storage.data();
    owned->array.width = width;
    owned->array.height = height;
    arrays_.push_back(std::move(owned));
    return arrays_.back().get();
}

int32_t CoreFixture::addRegister(uint32_t width, uint32_t height, float fill)
{
    OwnedArray* array = newArray(width, height, width * height);
    // Fills every element, e.g. a 2x2 register filled with 4 holds four 4.0 values.
    array->storage.assign(array->storage.size(), fill);
    auto record = std::make_unique<CoreRegister>();
    *record = {};
    record->data = &array->array;
    record->name = "r";
    registers_.push_back(std::move(record));
    // The whole list is linked again because its length changed, while earlier records keep their
    // addresses.
    linkAll();
    return static_cast<int32_t>(registers_.size() - 1);
}

int32_t CoreFixture::addVariable(float initial)
{
    auto record = std::make_unique<CoreVariable>();
    record->value = initial;
    record->name = "v";
    variables_.push_back(std::move(record));
    linkAll();
    return static_cast<int32_t>(variables_.size() - 1);
}

int32_t CoreFixture::addKernelWithStorage(int size, uint32_t storageWidth, uint32_t storageHeight)
{
    OwnedArray* array = newArray(storageWidth, storageHeight, storageWidth * storageHeight);
    auto record = std::make_unique<CoreKernel>();
    // Cast to uint8_t, so sizes above 255 wrap.
    record->size = static_cast<uint8_t>(size);
    record->coefficients = &array->array;
    kernels_.push_back(std::move(record));
    linkAll();
    return static_cast<int32_t>(kernels_.size() - 1);
}

int32_t CoreFixture::addKernel(int size, const std::vector<float>& coefficients)
{
    const int32_t index = addKernelWithStorage(size, static_cast<uint32_t>(size), static_cast<uint32_t>(size));
    float* storage = kernels_.back()->coefficients->data;
    std::size_t k = 0;
    // Coefficients are written row by row from index 0, and any not given stay 0.
    for (float coefficient : coefficients)
        storage[k++] = coefficient;
    return index;
}

int32_t CoreFixture::addString(const std::string& text)
{
    strings_.push_back(std::make_unique<std::string>(text));
    linkAll();
    return static_cast<int32_t>(strings_.size() - 1);
}

void CoreFixture::linkAll()
{
    std::vector<void*> pointers;
    auto link = [&pointers](auto& records, void (*linker)(void**, int32_t)) {
        pointers.clear();
        for (auto& record : records)
            pointers.push_back(record.get());
        linker(pointers.data(), static_cast<int32_t>(pointers.size()));
    };
    link(registers_, LinkRegisters);
    link(variables_, LinkVariables);
    link(kernels_, LinkKernels);
    pointers.clear();
    for (auto& text : strings_)
        pointers.push_back(const_cast<char*>(text->c_str()));
    LinkStrings(pointers.data(), static_cast<int32_t>(pointers.size()));
}

int32_t CoreFixture::run(const char* name, const std::vector<CoreOperand>& operands, int32_t address)
{
    const std::vector<uint8_t> encoded = encode(name, operands, address);
    return Simulate(encoded.data());
}

float& CoreFixture::value(int32_t variableIndex)
{
    // at() throws std::out_of_range for a bad index. The reference lets tests set a variable
    // before running.
    return variables_.at(static_cast<std::size_t>(variableIndex))->value;
}

float* CoreFixture::data(int32_t registerIndex)
{
    return registers_.at(static_cast<std::size_t>(registerIndex))->data->data;
}

CoreRegister& CoreFixture::registerRecord(int32_t registerIndex)
{
    return *registers_.at(static_cast<std::size_t>(registerIndex));
}

// Lets a test see which later instruction sets a register's dirty flag.
void CoreFixture::clearDirty()
{
    for (auto& record : registers_)
        record->dirty = false;
}

} // namespace refcore_test
