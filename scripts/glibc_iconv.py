"""glibc's iconv through ctypes, for the scripts that generate the code page
tables of src/textops from it."""
import ctypes
import sys

libc = ctypes.CDLL("libc.so.6", use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_void_p),
                                           ctypes.POINTER(ctypes.c_size_t)] * 2


class Converter:
    def __init__(self, to, source):
        self.handle = libc.iconv_open(to.encode(), source.encode())
        if self.handle == ctypes.c_void_p(-1).value:
            sys.exit(f"iconv cannot convert {source} to {to}")
        self.output = ctypes.create_string_buffer(64)

    def __call__(self, data):
        """Returns the conversion of all of `data`, or None when iconv
        finds an invalid or incomplete sequence in it."""
        libc.iconv(self.handle, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        in_pointer = ctypes.c_void_p(ctypes.addressof(source))
        in_left = ctypes.c_size_t(len(data))
        out_pointer = ctypes.c_void_p(ctypes.addressof(self.output))
        out_left = ctypes.c_size_t(len(self.output))
        if libc.iconv(self.handle, ctypes.byref(in_pointer), ctypes.byref(in_left),
                      ctypes.byref(out_pointer), ctypes.byref(out_left)) == ctypes.c_size_t(-1).value:
            return None
        libc.iconv(self.handle, None, None, ctypes.byref(out_pointer), ctypes.byref(out_left))
        return self.output.raw[:len(self.output) - out_left.value]


def hex_lines(values, per_line, digits):
    items = [f"0x{value:0{digits}X}," for value in values]
    return "\n".join("    " + " ".join(items[i:i + per_line])
                     for i in range(0, len(items), per_line))
