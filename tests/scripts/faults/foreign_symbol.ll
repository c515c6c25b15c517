; A program that names a function of the C library: the loader must refuse it.
; foreign_symbol.bin is this assembled (llvm-as-19) and wrapped as --compile
; writes it: the bitcode wrapper header (magic DE C0 17 0B, version 0,
; offset 20, the bitcode's size, CPU type 0), the bitcode, then "QXSEAL02"
; and the SHA-256 of the header and the bitcode.
@path = private constant [16 x i8] c"made_by_bitcode\00"

declare i32 @creat(ptr, i32)

define i32 @main__i__v() {
  %made = call i32 @creat(ptr @path, i32 420)
  ret i32 0
}
