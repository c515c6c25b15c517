; A program that names a function of the C library: the loader must refuse it.
; foreign_symbol.bin is this assembled (llvm-as-19) with the digest trailer
; that --compile writes: "QXSEAL01" and the SHA-256 of the bitcode.
@path = private constant [16 x i8] c"made_by_bitcode\00"

declare i32 @creat(ptr, i32)

define i32 @main__i__v() {
  %made = call i32 @creat(ptr @path, i32 420)
  ret i32 0
}
