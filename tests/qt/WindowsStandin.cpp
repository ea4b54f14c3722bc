// Stands in for a Windows build of the emulator: built for 32-bit and 64-bit
// Windows, it gives the launcher real PE headers of each kind to read.
int main()
{
    return 0;
}
