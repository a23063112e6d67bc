! Reference formatter for the record I/O differential test: the machine's
! Fortran runtime writes and reads the same fields as the TORVISK formatter.
!
!   oracle ints   <in> <out>          one integer per line -> I1,I2,I3 side by side
!   oracle reals  <in> <out>          one Z8 bit pattern per line -> the real output
!                                     fields F6.2 F6.3 F7.2 F8.2 E8.3 E10.3 E10.4
!                                     E12.4 E12.5 side by side
!   oracle fields <desc> <in> <out>   one input field per line, read under (BN,<desc>)
!                                     -> the Z8.8 bit pattern read, or "error"
!
! Output rounds halves away from zero (ROUND='COMPATIBLE' and the RC edit).
! Built with -fno-sign-zero, so that a negative zero, and a negative value that
! rounds to zero, is written without a minus sign.
program oracle
  implicit none
  character(len=16) :: mode, desc
  character(len=1024) :: in_name, out_name

  call get_command_argument(1, mode)
  select case (trim(mode))
  case ('ints')
    call get_command_argument(2, in_name)
    call get_command_argument(3, out_name)
    call write_ints(in_name, out_name)
  case ('reals')
    call get_command_argument(2, in_name)
    call get_command_argument(3, out_name)
    call write_reals(in_name, out_name)
  case ('fields')
    call get_command_argument(2, desc)
    call get_command_argument(3, in_name)
    call get_command_argument(4, out_name)
    call read_fields(desc, in_name, out_name)
  case default
    write (*, '(A)') 'usage: oracle ints|reals|fields ...'
    error stop 2
  end select

contains

  subroutine write_ints(in_name, out_name)
    character(len=*), intent(in) :: in_name, out_name
    integer :: value, ios
    open (10, file=in_name, status='old', action='read')
    open (11, file=out_name, status='replace', action='write')
    do
      read (10, *, iostat=ios) value
      if (ios /= 0) exit
      write (11, '(I1,I2,I3)') value, value, value
    end do
    close (10)
    close (11)
  end subroutine write_ints

  subroutine write_reals(in_name, out_name)
    character(len=*), intent(in) :: in_name, out_name
    integer :: bits, ios
    real :: x
    open (10, file=in_name, status='old', action='read')
    open (11, file=out_name, status='replace', action='write', round='COMPATIBLE')
    do
      read (10, '(Z8)', iostat=ios) bits
      if (ios /= 0) exit
      x = transfer(bits, x)
      write (11, '(RC,F6.2,F6.3,F7.2,F8.2,E8.3,E10.3,E10.4,E12.4,E12.5)') x, x, x, x, x, x, x, x, x
    end do
    close (10)
    close (11)
  end subroutine write_reals

  ! Each field is read straight from the external file (not from an internal
  ! unit): only there does a comma end a numeric field early.
  subroutine read_fields(desc, in_name, out_name)
    character(len=*), intent(in) :: desc, in_name, out_name
    character(len=64) :: fmt
    integer :: ios
    real :: x
    fmt = '(BN,' // trim(desc) // ')'
    open (10, file=in_name, status='old', action='read', pad='yes')
    open (11, file=out_name, status='replace', action='write')
    do
      x = 0
      read (10, fmt, iostat=ios) x
      if (is_iostat_end(ios)) exit
      if (ios == 0) then
        write (11, '(Z8.8)') transfer(x, 0)
      else
        write (11, '(A)') 'error'
      end if
    end do
    close (10)
    close (11)
  end subroutine read_fields

end program oracle
